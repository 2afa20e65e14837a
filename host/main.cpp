/*
 * Passes the arguments and standard streams to run_host and returns its status.
 */
#include <iostream>

#include "host/host.h"

int main(int argc, char** argv) { return lumbor::host::run_host(argc, argv, std::cout, std::cerr); }
