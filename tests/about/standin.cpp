// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-in for the system-information tool in the About box tests.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **)
{
    const char *marker = std::getenv("VORANDEL_STANDIN_MARKER");
    if (!marker)
        return 1;
    // Written aside and renamed, so the test never reads a half-written file.
    const std::string partial = std::string(marker) + ".partial";
    std::FILE *f = std::fopen(partial.c_str(), "w");
    if (!f)
        return 1;
    std::fprintf(f, "argc=%d\n", argc);
    std::fclose(f);
    return std::rename(partial.c_str(), marker) == 0 ? 0 : 1;
}
