// Writes the game's sounds: the ten typing blips as WAV files and the music as a WAV file for the MP3
// encoder.
//
//   gf_sound_tool <blip folder> <music wav path>
//
// The same program writes the same bytes every time. Exits with status 1 and a line on standard error
// when a file cannot be written.
#include <cstdio>
#include <string>

#include "blips.h"
#include "music.h"
#include "wav.h"

int main(int argc, char** argv) {
    using namespace gf::sounds;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <blip folder> <music wav path>\n", argv[0]);
        return 1;
    }
    const std::string folder = argv[1];
    auto write = [](const std::string& path, const Stereo& sound) {
        if (write_wav(path, sound))
            return true;
        std::fprintf(stderr, "Could not write %s\n", path.c_str());
        return false;
    };
    const auto character = character_blips();
    for (std::size_t i = 0; i < character.size(); ++i)
        if (!write(folder + "/character_blip_" + std::to_string(i + 1) + ".wav", character[i]))
            return 1;
    const auto player = player_blips();
    for (std::size_t i = 0; i < player.size(); ++i)
        if (!write(folder + "/player_blip_" + std::to_string(i + 1) + ".wav", player[i]))
            return 1;
    return write(argv[2], render_music()) ? 0 : 1;
}
