// The pictures' folder, checked before a long run, so that a folder that cannot take them is found
// at the start rather than after the whole render.
#pragma once

#include <string>

// Creates the folder when missing and checks that files can be written in it.
bool prepareOutputFolder(const std::string& path, std::string& error);
