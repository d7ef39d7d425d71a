// datagen: writes the program's data files.
//
//   datagen <run-dir>            the height map, textures, sky and music under <run-dir>
//   datagen --icon <file.ico>    the program's icon
//
// Output depends on nothing but this program: the same bytes on every run.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DataSet.h"
#include "Icon.h"

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--icon") == 0)
    {
        if (WriteIcon(argv[2]))
            return 0;
        std::fprintf(stderr, "datagen: could not write %s\n", argv[2]);
        return 1;
    }
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: datagen <run-dir>\n       datagen --icon <file.ico>\n");
        return 2;
    }

    std::vector<std::string> Problems;
    if (!WriteDataSet(argv[1], Problems))
    {
        for (const std::string &strProblem : Problems)
            std::fprintf(stderr, "datagen: %s\n", strProblem.c_str());
        return 1;
    }
    std::printf("datagen: wrote the data set to %s\n", argv[1]);
    return 0;
}
