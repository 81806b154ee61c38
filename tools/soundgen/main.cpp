// trapline_soundgen: synthesises the game's sound clips and writes them as 16-bit mono PCM WAV
// files at 22050 Hz. A small chip synthesiser: square, triangle and noise oscillators, an
// attack/decay/sustain/release envelope, pitch slides and vibrato, and a step sequencer for
// the background tune. Output is deterministic: no clocks, no random seeds, only fixed
// arithmetic, so the same build writes the same bytes every run.
//
//   trapline_soundgen [FOLDER]     writes bg.wav gameover.wav hit.wav jump.wav coin.wav shot.wav
//                                  stomp.wav fire.wav checkpoint.wav goal.wav locked.wav title.wav
//                                  (FOLDER defaults to the source tree's content/sounds)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// ---- output buffer ----

// Mono float samples. A looping buffer wraps writes past its end to its start, so a note that
// rings over the loop point continues at the beginning and the loop is seamless.
struct Track {
    std::vector<float> samples;
    bool loop = false;

    explicit Track(std::size_t length, bool looping = false) : samples(length, 0.0f), loop(looping) {}
    void Add(long index, float v) {
        const long n = static_cast<long>(samples.size());
        if (loop) {
            index %= n;
            if (index < 0) index += n;
        } else if (index < 0 || index >= n) {
            return;
        }
        samples[static_cast<std::size_t>(index)] += v;
    }
};

// ---- instruments ----

enum class Wave { Square, Triangle, Noise };

struct Instrument {
    Wave wave = Wave::Square;
    float duty = 0.5f;  // square: fraction of the period that is high
    float gain = 0.3f;
    float attack = 0.005f;  // seconds to full level
    float decay = 0.08f;    // seconds from full level down to sustain
    float sustain = 0.6f;   // level held while the note is down
    float release = 0.05f;  // seconds to silence after the note ends
    float slide = 0.0f;     // semitones the pitch moves over slideTime (negative: down)
    float slideTime = 0.1f;
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // semitones
    float vibratoDelay = 0.0f;  // seconds before vibrato starts
    float lowpassHz = 0.0f;     // one-pole low-pass on the voice, 0 for none
};

double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

float Envelope(const Instrument& in, double t, double held) {
    double level;
    if (t < in.attack) {
        level = t / in.attack;
    } else if (t < in.attack + in.decay) {
        const double k = (t - in.attack) / in.decay;
        level = 1.0 + (in.sustain - 1.0) * k;
    } else {
        level = in.sustain;
    }
    if (t > held) {
        // Release from the level the note had when it was let go.
        const double atRelease = Envelope(in, held, held + 1.0);
        const double k = (t - held) / std::max(1e-6f, in.release);
        level = k >= 1.0 ? 0.0 : atRelease * (1.0 - k);
    }
    return static_cast<float>(level);
}

// Plays one note into the track: `start` and `held` in samples, pitch as a MIDI note number
// (fractions allowed), `velocity` scales the instrument's gain.
void Note(Track& track, long start, long held, double midi, const Instrument& in, float velocity = 1.0f) {
    const long total = held + static_cast<long>(in.release * kRate) + 1;
    const double heldSec = static_cast<double>(held) / kRate;
    double phase = 0.0;
    uint16_t lfsr = 0x7001;  // fixed seed: every noise note sounds the same
    float noiseValue = 1.0f;
    float lp = 0.0f;
    const float lpA =
        in.lowpassHz > 0 ? static_cast<float>(1.0 - std::exp(-2.0 * kPi * in.lowpassHz / kRate)) : 1.0f;
    for (long i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double semis = in.slide * std::min(1.0, t / std::max(1e-6f, in.slideTime));
        if (in.vibratoDepth > 0 && t > in.vibratoDelay)
            semis += in.vibratoDepth * std::sin(2.0 * kPi * in.vibratoHz * (t - in.vibratoDelay));
        const double hz = MidiToHz(midi + semis);
        const double before = phase;
        phase += hz / kRate;
        if (phase >= 1.0) phase -= std::floor(phase);
        float v = 0.0f;
        switch (in.wave) {
            // Less its average, so narrow pulses carry no offset.
            case Wave::Square:
                v = (phase < in.duty ? 1.0f : -1.0f) - (2.0f * in.duty - 1.0f);
                break;
            case Wave::Triangle:
                v = static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
                break;
            case Wave::Noise:
                // The noise "pitch" is how often a 15-bit shift register steps, as on old consoles.
                if (phase < before) {
                    const uint16_t bit = static_cast<uint16_t>((lfsr ^ (lfsr >> 1)) & 1u);
                    lfsr = static_cast<uint16_t>((lfsr >> 1) | (bit << 14));
                    noiseValue = (lfsr & 1u) ? 1.0f : -1.0f;
                }
                v = noiseValue;
                break;
        }
        lp += lpA * (v - lp);
        track.Add(start + i, lp * in.gain * velocity * Envelope(in, t, heldSec));
    }
}

// ---- the sequencer ----

// Parses a line of notes such as "E5:2 G5:2 C6:4 r:4": a note name (C..B, '#' or 'b' after it,
// then the octave) or 'r' for a rest, and a length in steps. Returns {midi or -1, steps}.
struct Step {
    int midi;
    int steps;
};
std::vector<Step> Parse(std::string_view text) {
    std::vector<Step> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        int midi = -1;
        if (text[i] == 'r') {
            ++i;
        } else {
            static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
            int n = base[text[i] - 'A'];
            ++i;
            if (text[i] == '#')
                ++n, ++i;
            else if (text[i] == 'b')
                --n, ++i;
            const int octave = text[i] - '0';
            ++i;
            midi = 12 * (octave + 1) + n;
        }
        ++i;  // ':'
        int steps = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') steps = steps * 10 + (text[i++] - '0');
        out.push_back({midi, steps});
    }
    return out;
}

// Plays a parsed line from step `at`, each note held for `legato` of its length.
void Play(Track& track, long stepSamples, int at, std::string_view line, const Instrument& in,
          float legato = 0.9f, float velocity = 1.0f, double transpose = 0.0) {
    int step = at;
    for (const Step& s : Parse(line)) {
        if (s.midi >= 0) {
            const long held = static_cast<long>(s.steps * stepSamples * legato);
            Note(track, step * stepSamples, held, s.midi + transpose, in, velocity);
        }
        step += s.steps;
    }
}

// ---- the clips ----

// A cheerful loop in C major, 8 bars at about 128 beats a minute (16 steps a bar).
Track Background() {
    constexpr long kStep = 2583;  // samples per sixteenth note: 22050 * 60 / 128 / 4, rounded
    constexpr int kBars = 8;
    Track track(static_cast<std::size_t>(kStep) * 16 * kBars, true);

    Instrument lead{Wave::Square, 0.25f, 0.20f, 0.004f, 0.10f, 0.55f, 0.04f};
    lead.vibratoHz = 5.5f;
    lead.vibratoDepth = 0.12f;
    lead.vibratoDelay = 0.18f;
    lead.lowpassHz = 6000;
    Instrument echo = lead;  // the same tune, quieter and later: a little space around it
    echo.gain = 0.06f;
    Instrument bass{Wave::Triangle, 0.5f, 0.38f, 0.003f, 0.05f, 0.8f, 0.03f};
    Instrument arp{Wave::Square, 0.125f, 0.045f, 0.002f, 0.05f, 0.3f, 0.02f};
    arp.lowpassHz = 4500;
    Instrument kick{Wave::Triangle, 0.5f, 0.55f, 0.001f, 0.09f, 0.0f, 0.02f};
    kick.slide = -24.0f;
    kick.slideTime = 0.07f;
    Instrument snare{Wave::Noise, 0.5f, 0.16f, 0.001f, 0.10f, 0.0f, 0.03f};
    snare.lowpassHz = 5000;
    Instrument hat{Wave::Noise, 0.5f, 0.06f, 0.001f, 0.03f, 0.0f, 0.01f};

    const char* melody[kBars] = {
        "E5:2 G5:2 C6:4 B5:2 G5:2 E5:4",           "A5:2 C6:2 E6:4 D6:2 C6:2 A5:4",
        "F5:2 A5:2 C6:2 A5:2 G5:2 F5:2 E5:2 F5:2", "G5:4 D5:2 G5:2 B5:4 r:4",
        "E5:2 G5:2 C6:4 B5:2 G5:2 E5:2 G5:2",      "A5:2 C6:2 E6:2 C6:2 D6:4 C6:2 B5:2",
        "A5:2 F5:2 A5:2 C6:2 B5:2 G5:2 D5:2 B4:2", "C5:4 E5:2 G5:2 C6:6 r:2",
    };
    // Chord roots (MIDI, octave 2) and tones for the arpeggio, one per half bar.
    const int roots[kBars * 2] = {36, 36, 45, 45, 41, 41, 43, 43, 36, 36, 45, 45, 41, 43, 36, 36};
    const int quality[kBars * 2] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};  // 0 major, 1 minor

    for (int bar = 0; bar < kBars; ++bar) {
        const int at = bar * 16;
        Play(track, kStep, at, melody[bar], lead, 0.85f);
        Play(track, kStep, at + 3, melody[bar], echo, 0.85f);  // wraps round the loop end
        for (int half = 0; half < 2; ++half) {
            const int root = roots[bar * 2 + half];
            const int third = quality[bar * 2 + half] ? 3 : 4;
            const int s = at + half * 8;
            // bass: root, octave, fifth, octave
            const int pattern[4] = {root, root + 12, root + 7, root + 12};
            for (int k = 0; k < 4; ++k) Note(track, (s + 2 * k) * kStep, kStep * 3 / 2, pattern[k], bass);
            // arpeggio: chord tones in the fourth and fifth octave, sixteenths
            const int tones[4] = {root + 24, root + 24 + third, root + 31, root + 36};
            for (int k = 0; k < 8; ++k) Note(track, (s + k) * kStep, kStep * 2 / 3, tones[k % 4], arp);
        }
        // drums
        for (int k : {0, 8}) Note(track, (at + k) * kStep, kStep / 2, 52, kick);
        if (bar == kBars - 1) Note(track, (at + 14) * kStep, kStep / 2, 52, kick, 0.7f);
        for (int k : {4, 12}) Note(track, (at + k) * kStep, kStep / 2, 120, snare);
        for (int k : {2, 6, 10, 14}) Note(track, (at + k) * kStep, kStep / 4, 132, hat);
        if (bar % 2 == 1) Note(track, (at + 15) * kStep, kStep / 4, 132, hat, 0.6f);
    }
    return track;
}

// A short falling jingle, about 1.5 s.
Track GameOver() {
    Track track(static_cast<std::size_t>(kRate * 1.65));
    Instrument lead{Wave::Square, 0.5f, 0.22f, 0.004f, 0.08f, 0.7f, 0.05f};
    lead.lowpassHz = 5000;
    Instrument last = lead;
    last.release = 0.35f;
    last.vibratoHz = 6.0f;
    last.vibratoDepth = 0.3f;
    last.vibratoDelay = 0.1f;
    Instrument bass{Wave::Triangle, 0.5f, 0.35f, 0.004f, 0.1f, 0.7f, 0.08f};
    const long step = kRate * 16 / 100;       // 0.16 s
    const double notes[] = {76, 75, 74, 73};  // E5, D#5, D5, C#5
    for (int i = 0; i < 4; ++i) {
        Note(track, i * step, step * 8 / 10, notes[i], lead);
        Note(track, i * step, step * 8 / 10, notes[i] - 24, bass, 0.7f);
    }
    const long start = 4 * step + step / 2;
    Note(track, start, kRate * 55 / 100, 72, last);        // C5, long, wobbling
    Note(track, start, kRate * 55 / 100, 60 - 12, bass);   // C3 under it
    Note(track, start, kRate * 55 / 100, 67, last, 0.5f);  // G4 a fifth below
    return track;
}

// A short thud: a falling triangle with a puff of noise, about 0.2 s.
Track Hit() {
    Track track(static_cast<std::size_t>(kRate * 0.22));
    Instrument thump{Wave::Triangle, 0.5f, 0.8f, 0.001f, 0.14f, 0.0f, 0.04f};
    thump.slide = -20.0f;
    thump.slideTime = 0.12f;
    Note(track, 0, kRate * 12 / 100, 57, thump);  // from A3 down
    Instrument crunch{Wave::Noise, 0.5f, 0.35f, 0.001f, 0.05f, 0.0f, 0.02f};
    crunch.lowpassHz = 1800;
    crunch.slide = -12.0f;
    crunch.slideTime = 0.06f;
    Note(track, 0, kRate * 5 / 100, 110, crunch);
    return track;
}

// A rising blip, about 0.15 s.
Track Jump() {
    Track track(static_cast<std::size_t>(kRate * 0.16));
    Instrument blip{Wave::Square, 0.5f, 0.3f, 0.002f, 0.11f, 0.35f, 0.03f};
    blip.slide = 19.0f;
    blip.slideTime = 0.11f;
    blip.lowpassHz = 4500;
    Note(track, 0, kRate * 11 / 100, 62, blip);  // D4 up to about A5
    return track;
}

// A two-note ping, about 0.3 s.
Track Coin() {
    Track track(static_cast<std::size_t>(kRate * 0.32));
    Instrument ping{Wave::Square, 0.25f, 0.25f, 0.001f, 0.05f, 0.8f, 0.02f};
    ping.lowpassHz = 7000;
    Instrument ring = ping;
    ring.decay = 0.22f;
    ring.sustain = 0.0f;
    ring.release = 0.02f;
    Note(track, 0, kRate * 6 / 100, 83, ping);                 // B5
    Note(track, kRate * 6 / 100, kRate * 24 / 100, 88, ring);  // E6, ringing out
    return track;
}

// A cannon shot: a sharp burst of noise falling in pitch over a low square boom, about 0.3 s.
Track Shot() {
    Track track(static_cast<std::size_t>(kRate * 0.3));
    Instrument blast{Wave::Noise, 0.5f, 0.6f, 0.001f, 0.12f, 0.0f, 0.04f};
    blast.lowpassHz = 3200;
    blast.slide = -18.0f;
    blast.slideTime = 0.15f;
    Note(track, 0, kRate * 10 / 100, 100, blast);
    Instrument boom{Wave::Square, 0.3f, 0.45f, 0.002f, 0.18f, 0.0f, 0.06f};
    boom.slide = -14.0f;
    boom.slideTime = 0.16f;
    boom.lowpassHz = 900;
    Note(track, 0, kRate * 16 / 100, 45, boom);  // A2, sliding down
    return track;
}

// A monster popping out of the way: a quick square squeak up, then a soft puff, about 0.25 s.
Track Stomp() {
    Track track(static_cast<std::size_t>(kRate * 0.25));
    Instrument squeak{Wave::Square, 0.25f, 0.3f, 0.001f, 0.08f, 0.2f, 0.03f};
    squeak.slide = 12.0f;
    squeak.slideTime = 0.06f;
    squeak.lowpassHz = 5000;
    Note(track, 0, kRate * 7 / 100, 67, squeak);  // G4 up an octave
    Instrument puff{Wave::Noise, 0.5f, 0.3f, 0.004f, 0.12f, 0.0f, 0.05f};
    puff.lowpassHz = 2500;
    Note(track, kRate * 6 / 100, kRate * 12 / 100, 100, puff);
    return track;
}

// A flame whoosh: filtered noise that swells and fades with a low triangle under it, about 0.4 s.
Track Fire() {
    Track track(static_cast<std::size_t>(kRate * 0.4));
    Instrument roar{Wave::Noise, 0.5f, 0.4f, 0.06f, 0.25f, 0.1f, 0.06f};
    roar.lowpassHz = 1400;
    roar.slide = -10.0f;
    roar.slideTime = 0.3f;
    Note(track, 0, kRate * 30 / 100, 96, roar);
    Instrument body{Wave::Triangle, 0.5f, 0.2f, 0.03f, 0.2f, 0.0f, 0.05f};
    body.slide = -7.0f;
    body.slideTime = 0.25f;
    Note(track, 0, kRate * 25 / 100, 45, body);  // A2 sinking
    return track;
}

// A bright rising triad for a checkpoint reached, about 0.45 s.
Track Checkpoint() {
    Track track(static_cast<std::size_t>(kRate * 0.45));
    Instrument bell{Wave::Square, 0.25f, 0.24f, 0.002f, 0.06f, 0.6f, 0.05f};
    bell.lowpassHz = 6500;
    Instrument last = bell;
    last.decay = 0.25f;
    last.sustain = 0.0f;
    last.release = 0.03f;
    const long step = kRate * 7 / 100;
    Note(track, 0, step * 8 / 10, 72, bell);         // C5
    Note(track, step, step * 8 / 10, 76, bell);      // E5
    Note(track, 2 * step, kRate * 25 / 100, 79, last);  // G5, ringing out
    Note(track, 2 * step, kRate * 25 / 100, 84, last, 0.5f);  // C6 over it
    return track;
}

// The goal fanfare: a climbing run and a held major chord, about 1.8 s.
Track Goal() {
    Track track(static_cast<std::size_t>(kRate * 1.8));
    Instrument lead{Wave::Square, 0.5f, 0.2f, 0.003f, 0.08f, 0.7f, 0.05f};
    lead.lowpassHz = 5500;
    Instrument hold = lead;
    hold.release = 0.4f;
    hold.vibratoHz = 5.5f;
    hold.vibratoDepth = 0.15f;
    hold.vibratoDelay = 0.15f;
    Instrument bass{Wave::Triangle, 0.5f, 0.35f, 0.003f, 0.1f, 0.8f, 0.1f};
    const long step = kRate * 11 / 100;
    const int run[] = {67, 72, 76, 79, 84, 79};  // G4 C5 E5 G5 C6 G5
    for (int i = 0; i < 6; ++i) Note(track, i * step, step * 8 / 10, run[i], lead);
    for (int i = 0; i < 3; ++i) Note(track, 2 * i * step, step * 17 / 10, 48 + (i == 1 ? 7 : 0), bass, 0.7f);
    const long chord = 6 * step + step / 2;
    const long held = kRate * 65 / 100;
    Note(track, chord, held, 84, hold);          // C6
    Note(track, chord, held, 76, hold, 0.6f);    // E5
    Note(track, chord, held, 79, hold, 0.5f);    // G5
    Note(track, chord, held, 48, bass);          // C3
    return track;
}

// A dull double buzz for a door that will not open, about 0.3 s.
Track Locked() {
    Track track(static_cast<std::size_t>(kRate * 0.3));
    Instrument buzz{Wave::Square, 0.3f, 0.35f, 0.002f, 0.05f, 0.6f, 0.03f};
    buzz.lowpassHz = 1400;
    buzz.slide = -2.0f;
    buzz.slideTime = 0.08f;
    Note(track, 0, kRate * 8 / 100, 45, buzz);             // A2
    Note(track, kRate * 13 / 100, kRate * 10 / 100, 44, buzz);  // G#2
    return track;
}

// The title tune: slow and open, 4 bars at about 96 beats a minute; loops seamlessly.
Track Title() {
    constexpr long kStep = 3445;  // samples per sixteenth note: 22050 * 60 / 96 / 4, rounded
    constexpr int kBars = 4;
    Track track(static_cast<std::size_t>(kStep) * 16 * kBars, true);
    Instrument lead{Wave::Triangle, 0.5f, 0.3f, 0.01f, 0.2f, 0.6f, 0.12f};
    lead.vibratoHz = 5.0f;
    lead.vibratoDepth = 0.1f;
    lead.vibratoDelay = 0.25f;
    Instrument pad{Wave::Square, 0.125f, 0.05f, 0.02f, 0.2f, 0.5f, 0.1f};
    pad.lowpassHz = 3000;
    Instrument bass{Wave::Triangle, 0.5f, 0.3f, 0.005f, 0.1f, 0.7f, 0.06f};
    const char* melody[kBars] = {
        "G5:4 E5:4 C5:4 E5:4", "F5:4 A5:4 G5:8",
        "E5:4 G5:4 C6:4 B5:4", "A5:4 F5:4 G5:6 r:2",
    };
    const int roots[kBars] = {36, 41, 45, 43};
    const int quality[kBars] = {0, 0, 1, 0};
    for (int bar = 0; bar < kBars; ++bar) {
        const int at = bar * 16;
        Play(track, kStep, at, melody[bar], lead, 0.9f);
        const int root = roots[bar];
        const int third = quality[bar] ? 3 : 4;
        for (int k = 0; k < 4; ++k) Note(track, (at + 4 * k) * kStep, kStep * 3, root + (k % 2 ? 7 : 0), bass);
        const int tones[3] = {root + 24, root + 24 + third, root + 31};
        for (int k = 0; k < 8; ++k) Note(track, (at + 2 * k) * kStep, kStep, tones[k % 3], pad);
    }
    return track;
}

// ---- WAV output ----

// Scales the clip so its loudest sample sits at `peak` of full scale, adds a 2 ms fade-in to
// one-shot clips (no click), and turns it into 16-bit samples.
std::vector<int16_t> ToPcm(const Track& track, float peak) {
    float loudest = 0.0f;
    for (float v : track.samples) loudest = std::max(loudest, std::fabs(v));
    const float scale = loudest > 0 ? peak / loudest : 0.0f;
    std::vector<int16_t> out(track.samples.size());
    const std::size_t fade = track.loop ? 0 : kRate / 500;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float v = track.samples[i] * scale;
        if (i < fade) v *= static_cast<float>(i) / static_cast<float>(fade);
        if (!track.loop && i + fade >= out.size())
            v *= static_cast<float>(out.size() - i) / static_cast<float>(fade + 1);
        const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        out[i] = static_cast<int16_t>(s);
    }
    return out;
}

void Put16(std::string& b, uint16_t v) {
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>(v >> 8);
}
void Put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
}

bool WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& pcm) {
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string b;
    b.reserve(44 + dataBytes);
    b += "RIFF";
    Put32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    Put32(b, 16);         // fmt chunk size
    Put16(b, 1);          // PCM
    Put16(b, 1);          // mono
    Put32(b, kRate);      // sample rate
    Put32(b, kRate * 2);  // bytes a second
    Put16(b, 2);          // bytes a frame
    Put16(b, 16);         // bits a sample
    b += "data";
    Put32(b, dataBytes);
    for (int16_t s : pcm) Put16(b, static_cast<uint16_t>(s));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TRAPLINE_CONTENT_DIR
    std::filesystem::path folder = std::filesystem::path(TRAPLINE_CONTENT_DIR) / "sounds";
#else
    std::filesystem::path folder = "content/sounds";
#endif
    if (argc > 2 ||
        (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: %s [FOLDER]\nwrites bg.wav gameover.wav hit.wav jump.wav coin.wav shot.wav\n"
                     "stomp.wav fire.wav checkpoint.wav goal.wav locked.wav title.wav\n",
                     argv[0]);
        return 2;
    }
    if (argc == 2) folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    struct Clip {
        const char* name;
        Track track;
        float peak;
    };
    const Clip clips[] = {
        {"bg.wav", Background(), 0.70f},  // music sits under the effects
        {"gameover.wav", GameOver(), 0.80f}, {"hit.wav", Hit(), 0.85f},
        {"jump.wav", Jump(), 0.55f},  // a plain square wave: loud for its peak
        {"coin.wav", Coin(), 0.70f},
        {"shot.wav", Shot(), 0.75f},
        {"stomp.wav", Stomp(), 0.70f}, {"fire.wav", Fire(), 0.75f},
        {"checkpoint.wav", Checkpoint(), 0.65f},
        {"goal.wav", Goal(), 0.75f},
        {"locked.wav", Locked(), 0.7f},
        {"title.wav", Title(), 0.65f},  // music, like bg.wav
    };
    for (const Clip& clip : clips) {
        const std::filesystem::path path = folder / clip.name;
        const std::vector<int16_t> pcm = ToPcm(clip.track, clip.peak);
        if (!WriteWav(path, pcm)) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%-13s %6.2f s  %7zu bytes\n", clip.name, static_cast<double>(pcm.size()) / kRate,
                    pcm.size() * 2 + 44);
    }
    return 0;
}
