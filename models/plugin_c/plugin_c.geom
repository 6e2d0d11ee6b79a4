# Head geometry of plugin_c for the stream decoder: what its stream does not say about where the
# head puts the dots on the sheet.
#
# Nozzle rows of the inks: plugin_c's weave tables name no per-ink offsets, so every ink's first nozzle
# prints on the same raster.
offset K 0
offset C 0
offset M 0
offset Y 0

# Per dot grid and ink set. left: the sheet's left edge lies 42/360 inch left of horizontal position 0.
# Mono and colour pages start the head alike.
grid 360x120 colour
left -42
grid 360x360 colour
left -42
grid 720x720 colour
left -84
grid 1440x720 colour
left -168
grid 2880x720 colour
left -336

grid 360x120 mono
left -42
grid 360x360 mono
left -42
grid 720x720 mono
left -84
grid 1440x720 mono
left -168
grid 2880x720 mono
left -336
