# Head geometry of plugin_h's colour modes for the stream decoder: nozzle-row offsets of the inks.
offset K 16
offset C 0
offset M 16
offset Y 32
