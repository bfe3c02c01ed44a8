#pragma once
// The sample taunt-sound file: an "IWAD" lump file of ten short taunts
// (lumps 1..10, VOC and WAVE) after a text lump 0 that is never played.
#include <string>

namespace sampledata {
// Writes it to the path; throws on failure.
void write_taunt_file(const std::string& path);
}
