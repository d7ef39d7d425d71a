#pragma once
#include <string>
#include <vector>

// Writes the whole data set under strRunDir, the folder the program runs in, with the paths the program
// opens (Data/..., music/..., speech/mp3/...). The height map is made and checked first: when it is unfit, every problem
// goes into Problems and nothing is written. Then all files are written, several at a time. Returns false
// when anything went wrong; Problems says what.
bool WriteDataSet(const std::string &strRunDir, std::vector<std::string> &Problems);
