# Head geometry of plugin_a for the stream decoder: what its stream does not say about where the
# head puts the dots on the sheet.
#
# Nozzle rows of the inks: black and magenta 16 rows below cyan, yellow 32 rows below.
offset K 16
offset C 0
offset M 16
offset Y 32

# Per dot grid and ink set. left: the sheet's left edge lies 42/360 inch left of horizontal position 0.
# top: in mono mode the head starts 16 nozzle rows higher than in colour, except on the 720 x 720 grid,
# whose mono mode data moves the page format's top margin instead.
grid 360x120 colour
left -42
grid 360x360 colour
left -42
grid 360x720 colour
left -42
grid 720x720 colour
left -84

grid 360x120 mono
left -42
top 16
grid 480x240 mono
left -56
top 32
grid 360x360 mono
left -42
top 48
grid 360x720 mono
left -42
top 96
grid 720x720 mono
left -84
