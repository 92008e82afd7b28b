// Stands in for the repository tool in the product view's tests. Every run
// appends its arguments to "arguments.log" beside this executable (one run a
// line, arguments joined by "|"). When "canned-output" lies beside it, the
// run prints that file and ends; otherwise the run becomes the real tool
// (KORVAN_REPO_TOOL_PATH) with the same arguments and working directory.
#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char *argv[])
{
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 126;
    std::string dir(self, static_cast<size_t>(length));
    dir.erase(dir.rfind('/'));

    {
        std::ofstream log(dir + "/arguments.log", std::ios::app | std::ios::binary);
        for (int i = 1; i < argc; ++i)
            log << (i > 1 ? "|" : "") << argv[i];
        log << '\n';
    }

    std::ifstream canned(dir + "/canned-output", std::ios::binary);
    if (canned) {
        std::cout << canned.rdbuf();
        std::cout.flush();
        return 0;
    }
    static char tool[] = KORVAN_REPO_TOOL_PATH;
    argv[0] = tool;
    ::execv(tool, argv);
    std::perror("execv");
    return 127;
}
