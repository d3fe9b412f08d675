/*
 * Wraps SDL2_mixer as the game's SoundOutput. open_mixer_output builds a MixerOutput and calls
 * open, which starts SDL audio and the mixer, makes the blip channel group, sets the volumes and
 * decodes the embedded music and blips; the output is handed out only when all of that succeeds.
 * The destructor undoes whatever open reached, keyed on opened_, so an output that failed midway
 * still frees the chunks it loaded and closes the mixer.
 */
#include "audio/mixer_output.h"

#include "assets/media_files.h"
#include "audio/mix_levels.h"
#include "platform/embed/embedded_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <span>
#include <vector>

namespace gf::audio {
namespace {

// The tag that names the blip channels in Mix_GroupChannels and the Mix_Group* queries.
constexpr int kBlipGroup = 1;

std::string mixer_error(std::string_view what) {
    return std::string(what) + ": " + Mix_GetError();
}

Result<std::span<const std::byte>, std::string> embedded(std::string_view file) {
    auto bytes = embed::find(file);
    if (!bytes)
        return Err("the sound " + std::string(file) + " is not in the program");
    return *bytes;
}

// SDL takes the length as an int, so each embedded sound must stay under INT_MAX bytes.
SDL_RWops* read_from(std::span<const std::byte> bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

class MixerOutput final : public SoundOutput {
  public:
    MixerOutput() = default;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    ~MixerOutput() override {
        // opened_ is false only when open failed before Mix_OpenAudio succeeded, and open has then
        // quit SDL audio itself.
        if (!opened_)
            return;
        // Halting comes first so the audio thread stops reading the chunks and the music before
        // they are freed.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (Mix_Chunk* chunk : character_blips_)
            Mix_FreeChunk(chunk);
        for (Mix_Chunk* chunk : player_blips_)
            Mix_FreeChunk(chunk);
        if (music_ != nullptr)
            Mix_FreeMusic(music_);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Result<Ok, std::string> open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return Err(std::string(SDL_GetError()));
        // The last argument is the mixer's chunk size in sample frames.
        if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, kOutputChannels, 1024) != 0) {
            std::string error = Mix_GetError();
            // Quit here because opened_ is still false and the destructor would skip it.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return Err(std::move(error));
        }
        opened_ = true;
        Mix_Init(MIX_INIT_MP3);
        // The blip track: its own channels, so blips never take the music's place.
        if (Mix_AllocateChannels(kBlipChannels) != kBlipChannels)
            return Err(mixer_error("could not make the blip track"));
        if (Mix_GroupChannels(0, kBlipChannels - 1, kBlipGroup) != kBlipChannels) {
            return Err(mixer_error("could not make the blip track"));
        }
        // Channel -1 sets every allocated channel, and all of them are blip channels.
        Mix_Volume(-1, kBlipVolume);
        Mix_VolumeMusic(kMusicVolume);

        GF_TRY(music_bytes, embedded(MUSIC_MP3));
        // The 1 has the mixer free the RWops together with the music.
        music_ = Mix_LoadMUS_RW(read_from(music_bytes), 1);
        if (music_ == nullptr)
            return Err(mixer_error("could not decode " + std::string(MUSIC_MP3)));
        for (std::string_view file : CHARACTER_BLIP_WAVS)
            GF_CHECK(load_blip(file, character_blips_));
        for (std::string_view file : PLAYER_BLIP_WAVS)
            GF_CHECK(load_blip(file, player_blips_));
        return Ok{};
    }

    Result<Ok, std::string> start_music() override {
        if (Mix_PlayMusic(music_, 0) != 0)
            return Err(std::string(Mix_GetError()));
        return Ok{};
    }

    std::size_t blip_count(world::DialogueCharacter speaker) const override { return set(speaker).size(); }

    Result<Ok, std::string> play_blip(world::DialogueCharacter speaker, std::size_t index) override {
        const std::vector<Mix_Chunk*>& blips = set(speaker);
        if (index >= blips.size())
            return Err(std::string("No blips!"));
        // Never more blips at once than the mix has room for: the oldest gives way.
        int channel = Mix_GroupAvailable(kBlipGroup);
        if (channel < 0) {
            channel = Mix_GroupOldest(kBlipGroup);
            if (channel >= 0)
                Mix_HaltChannel(channel);
        }
        // Still negative only when the group has no channel at all.
        if (channel < 0)
            return Err(std::string("no channel left for a blip"));
        if (Mix_PlayChannel(channel, blips[index], 0) < 0)
            return Err(std::string(Mix_GetError()));
        return Ok{};
    }

  private:
    const std::vector<Mix_Chunk*>& set(world::DialogueCharacter speaker) const {
        // Rodedad gets the character blips; every other speaker gets the player's.
        return speaker == world::DialogueCharacter::Rodedad ? character_blips_ : player_blips_;
    }

    Result<Ok, std::string> load_blip(std::string_view file, std::vector<Mix_Chunk*>& into) {
        GF_TRY(bytes, embedded(file));
        Mix_Chunk* chunk = Mix_LoadWAV_RW(read_from(bytes), 1);
        if (chunk == nullptr)
            return Err(mixer_error("could not decode " + std::string(file)));
        // Pushed only after decoding succeeds, so the destructor frees exactly the chunks that
        // loaded.
        into.push_back(chunk);
        return Ok{};
    }

    bool opened_ = false;
    Mix_Music* music_ = nullptr;
    std::vector<Mix_Chunk*> character_blips_;
    std::vector<Mix_Chunk*> player_blips_;
};

}  // namespace

Result<std::unique_ptr<SoundOutput>, std::string> open_mixer_output() {
    auto output = std::make_unique<MixerOutput>();
    GF_CHECK(output->open());
    return std::unique_ptr<SoundOutput>(std::move(output));
}

}  // namespace gf::audio
