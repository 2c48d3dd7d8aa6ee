#pragma once

#include "App/Cli.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// The command line in-process, as `glimmerdeck args...`, with both streams kept.
inline CliResult runCliWith(std::vector<std::string> args)
{
    args.insert(args.begin(), "glimmerdeck");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::ostringstream out, err;
    int status = glimmer::runCli(int(argv.size()), argv.data(), out, err);
    return { status, out.str(), err.str() };
}

} // namespace testing_support
