// The settings file reader on arbitrary contents: a file is either read
// whole as `key=value` lines, or taken as damaged; what it reads can be
// written back and reads the same.
#include "App/FileSettingsStore.hpp"
#include "FuzzCheck.hpp"

#include <cstdint>
#include <string>
#include <string_view>

using glimmer::FileSettingsStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view contents(reinterpret_cast<const char*>(data), size);
    auto values = FileSettingsStore::parse(contents);
    if (!values)
        return 0;
    std::string written;
    for (const auto& [key, value] : *values) {
        FUZZ_CHECK(!key.empty());
        FUZZ_CHECK(key.find('=') == std::string::npos);
        FUZZ_CHECK(key[0] != '#');
        for (unsigned char c : key + value)
            FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        written += key + "=" + value + "\n";
    }
    auto again = FileSettingsStore::parse(written);
    FUZZ_CHECK(again && *again == *values);
    return 0;
}
