/*
 * Hands the arguments and standard streams to runCli and returns its exit code.
 */
#include "App/Cli.hpp"

#include <iostream>

int main(int argc, char** argv) { return glimmer::runCli(argc, argv, std::cout, std::cerr); }
