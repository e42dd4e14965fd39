/*
 * Copies the state of each AudioSource's logical voices onto OpenAL sources, and in loopback mode
 * pulls the mixed result back out as samples. Each frame goes through audio(): syncAll() passes
 * the voices to syncVoice(), render() produces the frame's samples, and only then do the sources
 * advance. A voice's al* fields remember what OpenAL was last told, so a call is made only where
 * that differs from the logical state. Impl owns the device, the context and the clip buffers, and
 * shutdown() is the one teardown behind closing, reopening, failed opens and destruction. The
 * logical voices run on without a context.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>     // sources, buffers, listener
#include <AL/alc.h>    // devices and contexts
#include <AL/alext.h>  // ALC_SOFT_loopback, AL_SOFT_deferred_updates, direct channels

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Wav.h"

namespace engine {

namespace {

// Longer frames are rendered in several calls, which bounds the size of the chunk buffer.
constexpr int kRenderChunk = 2048;  // frames per alcRenderSamplesSOFT call
// A streamed clip goes to the device in buffers of this many sample frames, STREAM_BUFFERS of them
// queued: about a second of music at 32 kHz, so a slow frame in the window does not starve it.
constexpr std::size_t kStreamChunk = 8192;

// The values kept in Voice::alState: 0 stopped, 1 playing, 2 paused. A pause counts only while the
// voice is playing.
int mirrorState(bool playing, bool paused) {
    return playing ? (paused ? 2 : 1) : 0;
}

}  // namespace

// A non-null context is what permits OpenAL calls. The mode leaves Silent only as the last step of
// a successful open.
struct AudioSystem::Impl {
    Mode mode = Mode::Silent;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int rate = 0;
    int channels = 2;
    float master = 1.0f;
    bool directChannels = false;
    // Keeps the warning in ensureSource() to one per opened device; shutdown() resets it.
    bool sourcesExhausted = false;

    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // Both are looked up again for each context and cleared by shutdown(). They stay null when the
    // extension is absent, so callers test them first.
    LPALDEFERUPDATESSOFT deferUpdates = nullptr;
    LPALPROCESSUPDATESSOFT processUpdates = nullptr;

    // One device buffer per clip that is not streamed, keyed by address. The value 0 records a
    // failed upload, so it is not tried again each time the clip starts. forgetClip() has to drop
    // the entry before the address can stand for another clip.
    std::unordered_map<const AudioClip*, ALuint> buffers;

    WavWriter wav;
    bool capture = false;
    std::vector<float> captured;
    std::vector<float> chunk;
    // The part of a sample frame that earlier calls to render() still owe.
    double sampleDebt = 0;
    // The statistics survive shutdown(), so they can be read after closing; openLoopback() resets
    // them.
    std::uint64_t rendered = 0;
    float peak = 0;
    std::uint64_t clipped = 0;

    bool open() const { return context != nullptr; }

    // Reports failure by leaving context null. The device stays open then, and the caller must run
    // shutdown() to close it.
    void makeContext(const ALCint* attrs) {
        context = alcCreateContext(device, attrs);
        if (!context || !alcMakeContextCurrent(context)) {
            if (context) alcDestroyContext(context);
            context = nullptr;
            return;
        }
        alDistanceModel(AL_NONE);  // every sound is heard at the driver's seat
        // A volume set while no context existed reaches the listener here.
        alListenerf(AL_GAIN, master);
        directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
        if (alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE) {
            deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
            processUpdates =
                reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
        }
    }

    // Returns the clip's device buffer, uploading it on first use, or 0 when the upload failed.
    ALuint bufferFor(const AudioClip* clip) {
        auto it = buffers.find(clip);
        if (it != buffers.end()) return it->second;
        ALuint b = 0;
        // Clears any older error, so the check below judges these calls alone.
        alGetError();
        alGenBuffers(1, &b);
        const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        const auto& s = clip->samples();
        alBufferData(b, format, s.data(), static_cast<ALsizei>(s.size() * sizeof(std::int16_t)),
                     clip->sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            spdlog::warn("audio: clip '{}' could not be loaded into the device", clip->name());
            if (b) alDeleteBuffers(1, &b);
            b = 0;
        }
        buffers.emplace(clip, b);
        return b;
    }

    // Gives the voice an OpenAL source if it has none. On failure alSource stays 0, so syncVoice()
    // tries again next frame while the logical voice plays on unheard.
    bool ensureSource(AudioSource::Voice& v) {
        if (v.alSource) return true;
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR || !s) {
            if (!sourcesExhausted)
                spdlog::warn("audio: the device has no more sources; some sounds stay unheard");
            sourcesExhausted = true;
            return false;
        }
        // Relative to the listener, at its position and without rolloff: the source's place adds
        // neither panning nor attenuation.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        // Sends the clip's channels straight to the matching output channels instead of through
        // virtual speakers.
        if (directChannels) alSourcei(s, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        v.alSource = s;
        // A null alClip forces the start branch of syncVoice(), since a playing voice has a clip.
        // The -1 values below mark gain, pitch and looping as unknown, so they are sent afresh.
        v.alClip = nullptr;
        v.alStartSerial = 0;
        v.alState = 0;
        v.alGain = v.alPitch = -1;
        v.alLoop = -1;
        return true;
    }

    static void releaseVoice(AudioSource::Voice& v) {
        if (!v.alSource) return;
        ALuint s = v.alSource;
        // The order matters: stopping allows the buffers to be detached, and OpenAL refuses to
        // delete a buffer that a source still holds. Only the voice's own stream buffers are
        // deleted; a clip's shared buffer stays in the buffers map.
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        alDeleteSources(1, &s);
        if (v.alStream[0]) alDeleteBuffers(AudioSource::STREAM_BUFFERS, v.alStream.data());
        v.alStream.fill(0);
        v.alStreamFreeCount = 0;
        v.alSource = 0;
        v.alClip = nullptr;
        v.alStartSerial = 0;
        v.alState = 0;
    }

    // Takes every buffer off a stopped voice: its stream buffers are all free again.
    static void detachBuffers(AudioSource::Voice& v) {
        // OpenAL rejects this on a playing or paused source, so callers stop the source first. It
        // clears a single attached buffer as well as a whole queue.
        alSourcei(v.alSource, AL_BUFFER, 0);
        v.alStreamFree = v.alStream;
        v.alStreamFreeCount = v.alStream[0] ? AudioSource::STREAM_BUFFERS : 0;
    }

    // Creates the voice's stream buffers at its first streamed start. They are kept until
    // releaseVoice(), even if the voice moves on to a clip that is not streamed. A zero first
    // entry means there are none.
    bool ensureStream(AudioSource::Voice& v) {
        if (v.alStream[0]) return true;
        alGetError();
        alGenBuffers(AudioSource::STREAM_BUFFERS, v.alStream.data());
        if (alGetError() != AL_NO_ERROR || !v.alStream[0]) {
            spdlog::warn("audio: no buffers for streaming '{}'; it stays unheard", v.clip->name());
            v.alStream.fill(0);
            return false;
        }
        v.alStreamFree = v.alStream;
        v.alStreamFreeCount = AudioSource::STREAM_BUFFERS;
        return true;
    }

    // Fills the voice's free stream buffers from the clip, from alStreamNext on, round the loop when
    // it loops. Samples not made yet are waited for: the device hears what the clip will hold.
    static void queueStream(AudioSource::Voice& v, bool loop) {
        const AudioClip& c = *v.clip;
        const std::size_t frames = c.frames();
        const auto ch = static_cast<std::size_t>(c.channels());
        const ALenum format = c.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        while (v.alStreamFreeCount > 0) {
            // At the end, a voice that does not loop leaves its remaining buffers free and plays
            // out what is queued. A looping one carries on from frame 0 in the next buffer, so no
            // gap arises at the seam.
            if (v.alStreamNext >= frames) {
                if (!loop) return;
                v.alStreamNext = 0;
            }
            // The last piece may be shorter: a clip of 20000 frames is queued as 8192, 8192 and
            // 3616.
            const std::size_t n = std::min(kStreamChunk, frames - v.alStreamNext);
            c.waitFor(v.alStreamNext + n);
            // The free list is a stack, of which the first alStreamFreeCount entries are valid.
            ALuint b = v.alStreamFree[static_cast<std::size_t>(--v.alStreamFreeCount)];
            alBufferData(b, format, c.data() + v.alStreamNext * ch,
                         static_cast<ALsizei>(n * ch * sizeof(std::int16_t)), c.sampleRate());
            alSourceQueueBuffers(v.alSource, 1, &b);
            v.alStreamNext += n;
        }
    }

    // A playing streamed voice: the buffers it has played are filled again and queued behind.
    static void refillStream(AudioSource::Voice& v, bool loop) {
        // Played buffers must be unqueued before they can be filled again; each goes back on the
        // free list for queueStream().
        ALint processed = 0;
        alGetSourcei(v.alSource, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.alSource, 1, &b);
            v.alStreamFree[static_cast<std::size_t>(v.alStreamFreeCount++)] = b;
        }
        queueStream(v, loop);
        // Starved (a long stall of the window's frames): it goes on with what is queued now.
        ALint state = 0;
        alGetSourcei(v.alSource, AL_SOURCE_STATE, &state);
        // A source that runs out of queued buffers stops by itself. Fewer free buffers than the
        // full set means something is queued, so it is restarted; at the true end of a clip all
        // are free and it stays stopped.
        if (state == AL_STOPPED && v.alStreamFreeCount < AudioSource::STREAM_BUFFERS)
            alSourcePlay(v.alSource);
    }

    // Makes the device voice do what the logical voice does.
    void syncVoice(AudioSource& src, AudioSource::Voice& v, bool isClipVoice) {
        // A clip without frames counts as not playing, which also keeps the upper bound of the
        // offset clamp below from going negative.
        const bool playing = v.state == AudioSource::VoiceState::Playing && v.clip && v.clip->frames() > 0;
        if (!playing) {
            // Stops the source once and keeps it for the voice's next sound.
            if (v.alSource && v.alState != 0) {
                alSourceStop(v.alSource);
                v.alState = 0;
            }
            return;
        }
        if (!ensureSource(v)) return;
        const ALuint s = v.alSource;
        const float gain = src.volume() * v.volumeScale;
        const float pitch = src.pitch();
        // A pitch of zero or less is treated as a pause. The device keeps the last positive pitch
        // meanwhile.
        const bool held = src.isPaused() || pitch <= 0.0f;
        if (gain != v.alGain) {
            alSourcef(s, AL_GAIN, gain);
            v.alGain = gain;
        }
        if (pitch > 0.0f && pitch != v.alPitch) {
            alSourcef(s, AL_PITCH, pitch);
            v.alPitch = pitch;
        }
        const bool streamed = v.clip->isStreamed();
        const bool loops = isClipVoice && src.loop();
        // AL_LOOPING would repeat the queued buffers instead of releasing them for refilling.
        const int loop = loops && !streamed ? 1 : 0;  // a stream loops by what is queued
        if (loop != v.alLoop) {
            alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
            v.alLoop = loop;
        }
        if (v.alStartSerial != v.startSerial || v.alClip != v.clip) {
            // A (re)start or seek. While held, wait: it starts from the logical position later.
            if (held) {
                // The old sound is silenced, but alStartSerial and alClip are left as they are, so
                // this branch is reached again each frame until the voice is no longer held.
                if (v.alState == 1) {
                    alSourcePause(s);
                    v.alState = 2;
                }
                return;
            }
            // Needed even when the same clip restarts: buffers can be changed only on a stopped
            // source.
            alSourceStop(s);
            const auto frames = static_cast<long long>(v.clip->frames());
            // Seconds to sample frames, kept inside the clip. At 32000 Hz, 1.5 s is frame 48000;
            // in a clip of 40000 frames that becomes 39999.
            const long long offset =
                std::clamp<long long>(std::llround(v.position * v.clip->sampleRate()), 0, frames - 1);
            if (streamed) {
                // Returning before alStartSerial is updated means the start is attempted again
                // next frame.
                if (!ensureStream(v)) return;
                // Drops whatever the source held, a queue or a single buffer, so that streaming
                // begins with every stream buffer free.
                detachBuffers(v);
                v.alClip = v.clip;
                v.alStreamNext = static_cast<std::size_t>(offset);
                queueStream(v, loops);
            } else {
                // Coming from a stream, the queue is emptied first and its buffers return to the
                // free list.
                if (v.alClip && v.alClip->isStreamed()) {
                    detachBuffers(v);
                    v.alClip = nullptr;
                }
                // A seek or restart within the same clip keeps the attached buffer and only moves
                // the offset.
                if (v.alClip != v.clip) {
                    alSourcei(s, AL_BUFFER, static_cast<ALint>(bufferFor(v.clip)));
                    v.alClip = v.clip;
                }
                // Set on a stopped source, the offset takes effect at the next play, so it has to
                // come before alSourcePlay().
                alSourcei(s, AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
            }
            alSourcePlay(s);
            // Marks this start as done; later frames take the short path below until the serial or
            // the clip changes.
            v.alStartSerial = v.startSerial;
            v.alState = 1;
            return;
        }
        const int want = mirrorState(true, held);
        // Runs before the early return, because a stream needs refilling even when its state has
        // not changed. A paused stream uses up nothing and is skipped.
        if (streamed && want == 1 && v.alState == 1) refillStream(v, loops);
        if (want == v.alState) return;
        if (want == 2)
            alSourcePause(s);
        else
            alSourcePlay(s);  // resumes a paused source where it was
        v.alState = want;
    }

    void syncAll() {
        // Holds back the changes until processUpdates(), so that voices started in one frame begin
        // together instead of being split by a mix in between.
        if (deferUpdates) deferUpdates();
        // Voice 0 is the source's clip voice, the only one that follows its loop setting.
        for (AudioSource* src : AudioSource::all())
            for (std::size_t i = 0; i < src->voices_.size(); ++i) syncVoice(*src, src->voices_[i], i == 0);
        if (processUpdates) processUpdates();
    }

    // Renders whole sample frames and carries the fraction over. At 44100 Hz, a frame of 0.125 s
    // is worth 5512.5: 5512 are rendered now, in calls of 2048, 2048 and 1416, and 5513 next time.
    void render(double frameSeconds) {
        sampleDebt += frameSeconds * rate;
        auto n = static_cast<long long>(std::floor(sampleDebt));
        sampleDebt -= static_cast<double>(n);
        while (n > 0) {
            const int now = static_cast<int>(std::min<long long>(n, kRenderChunk));
            chunk.resize(static_cast<std::size_t>(now) * static_cast<std::size_t>(channels));
            renderSamples(device, chunk.data(), now);
            // Peak and clipping are counted per sample, not per frame, and before the WAV writer
            // clamps anything.
            for (float x : chunk) {
                const float a = std::fabs(x);
                if (a > peak) peak = a;
                if (a >= 1.0f) ++clipped;
            }
            if (wav.isOpen()) wav.write(chunk);
            // Grows with each frame until clearCaptured() or the next loopback open.
            if (capture) captured.insert(captured.end(), chunk.begin(), chunk.end());
            rendered += static_cast<std::uint64_t>(now);
            n -= now;
        }
    }

    void releaseAllSources() {
        for (AudioSource* src : AudioSource::all())
            for (auto& v : src->voices_) releaseVoice(v);
    }

    // May be called in any state, including a half-finished open. Sources go before the buffers
    // they hold, and the context before its device, since OpenAL will not delete or close what is
    // still in use. The master volume is kept for the next open.
    void shutdown() {
        if (context) {
            releaseAllSources();
            for (auto& [clip, b] : buffers)
                if (b) alDeleteBuffers(1, &b);
            buffers.clear();
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            context = nullptr;
        }
        if (device) {
            alcCloseDevice(device);
            device = nullptr;
        }
        if (wav.isOpen()) {
            wav.close();
            // A peak of 0.5 is logged as -6.0 dBFS. Total silence is given as -200, because its
            // logarithm would be minus infinity.
            spdlog::info("audio: wrote {} frames; peak {:.1f} dBFS, {} clipped samples", rendered,
                         peak > 0 ? 20.0 * std::log10(peak) : -200.0, clipped);
        }
        mode = Mode::Silent;
        deferUpdates = nullptr;
        processUpdates = nullptr;
        sourcesExhausted = false;
    }
};

AudioSystem::AudioSystem() : impl_(std::make_unique<Impl>()) {
    assert(!s_instance && "one audio system at a time");
    s_instance = this;
    // Room for a full stereo chunk, so render() does not have to allocate during a frame.
    impl_->chunk.reserve(static_cast<std::size_t>(kRenderChunk) * 2);
}

AudioSystem::~AudioSystem() {
    impl_->shutdown();
    // The engine may already be gone, in which case there is nothing to leave.
    if (Engine* e = Engine::tryGet()) e->removeSystem(this);
    s_instance = nullptr;
}

bool AudioSystem::openDefaultDevice() {
    // Ends any earlier mode first, which also finishes a WAV still being written.
    close();
    Impl& m = *impl_;
    m.device = alcOpenDevice(nullptr);
    if (!m.device) {
        spdlog::warn("audio: no sound device could be opened; the game plays silently");
        return false;
    }
    m.makeContext(nullptr);
    if (!m.open()) {
        spdlog::warn("audio: the sound device gave no context; the game plays silently");
        m.shutdown();
        return false;
    }
    // Asks for the rate the device really runs at, as none was requested.
    ALCint freq = 0;
    alcGetIntegerv(m.device, ALC_FREQUENCY, 1, &freq);
    m.rate = freq;
    m.channels = 2;
    m.mode = Mode::Device;
    const ALCchar* name = alcGetString(m.device, ALC_DEVICE_SPECIFIER);
    spdlog::info("audio: playing on '{}' at {} Hz", name ? name : "?", freq);
    return true;
}

bool AudioSystem::openLoopback(const std::filesystem::path& wav) {
    return openLoopback(wav, LoopbackOptions{});
}

bool AudioSystem::openLoopback(const std::filesystem::path& wav, const LoopbackOptions& options) {
    close();
    Impl& m = *impl_;
    // These queries take a null device because they are made before one is opened. The early
    // returns up to there need no shutdown().
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        spdlog::error("audio: OpenAL has no loopback device; nothing is written");
        return false;
    }
    m.loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    m.formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    m.renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!m.loopbackOpen || !m.formatSupported || !m.renderSamples) {
        spdlog::error("audio: OpenAL's loopback functions are missing; nothing is written");
        return false;
    }
    m.device = m.loopbackOpen(nullptr);
    if (!m.device) {
        spdlog::error("audio: the loopback device did not open; nothing is written");
        return false;
    }
    // Any channel count other than 1 is rendered as stereo.
    const int channels = options.channels == 1 ? 1 : 2;
    const ALCint chanFormat = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    if (options.sampleRate <= 0 ||
        m.formatSupported(m.device, options.sampleRate, chanFormat, ALC_FLOAT_SOFT) != ALC_TRUE) {
        spdlog::error("audio: the loopback device cannot render {} Hz float; nothing is written",
                      options.sampleRate);
        m.shutdown();
        return false;
    }
    // Float rendering: no dither and no limiter unless asked, so the file shows the true mix.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            chanFormat,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            options.sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            options.limiter ? ALC_TRUE : ALC_FALSE,
                            0};
    m.makeContext(attrs);
    if (!m.open()) {
        spdlog::error("audio: the loopback device gave no context; nothing is written");
        m.shutdown();
        return false;
    }
    m.rate = options.sampleRate;
    m.channels = channels;
    m.sampleDebt = 0;
    m.rendered = 0;
    m.peak = 0;
    m.clipped = 0;
    m.capture = options.capture;
    m.captured.clear();
    // With an empty path the writer stays closed and render() skips it; the statistics and the
    // capture still work.
    if (!wav.empty() && !m.wav.open(wav, m.rate, m.channels, options.floatWav)) {
        spdlog::error("audio: cannot write {}; nothing is written", wav.string());
        m.shutdown();
        return false;
    }
    m.mode = Mode::Loopback;
    return true;
}

void AudioSystem::close() {
    impl_->shutdown();
}

AudioSystem::Mode AudioSystem::mode() const {
    return impl_->mode;
}
int AudioSystem::outputSampleRate() const {
    return impl_->rate;
}
int AudioSystem::outputChannels() const {
    return impl_->channels;
}

void AudioSystem::setMasterVolume(float volume) {
    // The finite test comes first because clamp would let a NaN through. A NaN or an infinity
    // gives 1, and 1.7 is cut to 1.
    impl_->master = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    if (impl_->open()) alListenerf(AL_GAIN, impl_->master);
}

float AudioSystem::masterVolume() const {
    return impl_->master;
}
std::uint64_t AudioSystem::renderedFrames() const {
    return impl_->rendered;
}
float AudioSystem::outputPeak() const {
    return impl_->peak;
}
std::uint64_t AudioSystem::clippedSamples() const {
    return impl_->clipped;
}
const std::vector<float>& AudioSystem::captured() const {
    return impl_->captured;
}
void AudioSystem::clearCaptured() {
    impl_->captured.clear();
}

// Voices are mirrored before they advance, so a sound started this frame is heard from its
// starting position and the samples rendered cover the same span of time that advance() then
// counts.
void AudioSystem::audio(double frameSeconds) {
    Impl& m = *impl_;
    if (m.open()) m.syncAll();
    if (m.mode == Mode::Loopback) m.render(frameSeconds);
    for (AudioSource* src : AudioSource::all()) src->advance(frameSeconds);
}

void AudioSystem::releaseSource(AudioSource& source) {
    // Without a context no voice holds an OpenAL source, as shutdown() has released them all.
    if (!impl_->open()) return;
    for (auto& v : source.voices_) Impl::releaseVoice(v);
}

void AudioSystem::forgetClip(const AudioClip* clip) {
    Impl& m = *impl_;
    if (!m.open()) return;
    // Voices that hold it (its buffer, or its samples queued as a stream) let go of it first.
    for (AudioSource* src : AudioSource::all())
        for (auto& v : src->voices_)
            if (v.alSource && v.alClip == clip) {
                // Stopping allows the detach, and the detach allows the buffer to be deleted
                // below. Clearing alClip makes syncVoice() start over if the voice is still
                // playing.
                alSourceStop(v.alSource);
                Impl::detachBuffers(v);
                v.alClip = nullptr;
                v.alState = 0;
                v.alStartSerial = 0;
            }
    // A clip heard only as a stream has no entry here.
    auto it = m.buffers.find(clip);
    if (it == m.buffers.end()) return;
    if (it->second) alDeleteBuffers(1, &it->second);
    m.buffers.erase(it);
}

}  // namespace engine
