// The plot table, the plot-data file and the description file.
#pragma once
