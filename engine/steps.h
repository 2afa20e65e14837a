#pragma once
// The steps of a problem pass after the control records, in the order the
// input data file holds their tables.
#include "engine/problem.h"

namespace lumbor::engine {

// Wall sections, cross sections and bending-stiffness tables, with their echo.
void wall_model_step(Problem& problem);

// "STIFFNESS AND LOAD DATA": wall-section stiffness, loads, restraints and tie
// backs spread over the stations, and "TIE BACK DATA".
void station_data_step(Problem& problem);

// P-y modification factors, earth pressure (specified or generated) and the
// soil data; earth-pressure loads added to the stations.
void soil_and_pressure_step(Problem& problem);

// Nothing may have been put below the wall.
void check_below_wall_step(Problem& problem);

// User p-y curves (and generated ones).
void py_curves_step(Problem& problem);

// The nonlinear iteration and the results report.
void solve_step(Problem& problem);

// The results block of the plot-data file for the problem just analysed.
// `last_full_rows` is the row count of the most recent full block of the run;
// a full block updates it.
void plot_results_block_step(Problem& problem, int block_count, int& last_full_rows);

}  // namespace lumbor::engine
