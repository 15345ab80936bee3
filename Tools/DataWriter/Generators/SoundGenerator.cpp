/*
 * Synthesises a sound from a JSON description that names a preset, lists voices or describes a
 * chord-based piece of music. GenerateSound turns whichever it finds into a list of Voice values,
 * and Render adds each one into a shared Mix. The voices must be rendered in list order, because
 * noise voices continue one random stream held in the mix. The sum is kept in doubles without
 * clipping and scaled to the requested peak only once all voices are in.
 */
#include "Tools/DataWriter/Generators/SoundGenerator.h"

#include "Tools/DataWriter/Generators/GeneratorReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const double kSoundPi = 3.14159265358979323846;

// The attack, decay and release are in seconds, while sustain is a level from 0 to 1. Level works
// out the curve from these and the voice's length.
struct Envelope
{
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
};

// One note or hit. The wave is an index shared by kWaves, the enum in PresetVoices and the switch
// in Render. Frequencies and cut-offs are in hertz and times in seconds; a zero sweepTo means a
// steady pitch and a zero cut-off leaves that filter out.
struct Voice
{
    int wave = 0;
    double frequency = 440, sweepTo = 0, start = 0, seconds = 0.3, gain = 1, pan = 0, lowPass = 0, highPass = 0;
    Envelope envelope;
};

// The mix, and the noise's state: voices draw from one stream in order, so each is the seed's own.
struct Mix
{
    int rate = 44100, channels = 1;
    // Frames count moments in time; samples holds frames times channels values, with left and
    // right interleaved.
    size_t frames = 0;
    // When set, a voice running past the last frame carries on from the first, so a loop keeps its
    // tails.
    bool wrap = false;
    // Must not be zero: the shifts in NextNoise would then give zero for ever.
    uint64_t noise = 1;
    std::vector<double> samples;
};

double NextNoise(uint64_t& state)
{
    // xorshift64*: integer only, so every machine draws the same values.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The shift keeps the top 53 bits, which a double holds exactly; dividing by 2^52 gives 0 up
    // to 2, and subtracting 1 gives -1 up to but not including 1.
    return double((state * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 52) - 1.0;
}

double Level(const Envelope& e, double t, double length)
{
    // The release ends with the voice: a length of 0.3 and a release of 0.1 start it at 0.2.
    const double releaseStart = std::max(0.0, length - e.release);
    double level = 0;
    // A zero attack or decay never enters its branch, so neither division can be by zero. With the
    // default envelope, t = 0.055 is halfway through the decay and gives 1 - 0.3 * 0.5 = 0.85.
    if (t < e.attack)
        level = t / e.attack;
    else if (t < e.attack + e.decay)
        level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    else
        level = e.sustain;
    if (t >= releaseStart && e.release > 0)
    {
        // The fall starts from the level reached at that moment, not from sustain, so there is no
        // jump. With an attack of 0.4 and a release starting at 0.2, it falls from 0.5.
        const double atRelease = releaseStart < e.attack ? releaseStart / std::max(e.attack, 1e-9)
                                 : releaseStart < e.attack + e.decay
                                     ? 1 - (1 - e.sustain) * (releaseStart - e.attack) / e.decay
                                     : e.sustain;
        level = atRelease * std::max(0.0, 1 - (t - releaseStart) / e.release);
    }
    return std::clamp(level, 0.0, 1.0);
}

// Two one-pole stages: 12 dB an octave past the cut-off.
struct TwoPole
{
    // An a of 1 would pass the input straight through. Both stages start at rest, so each voice
    // needs its own filters.
    double a = 1, first = 0, second = 0;
    // The coefficient depends on the rate as well as the cut-off: 1000 Hz at 44100 gives about
    // 0.133.
    void Set(double cutoff, int rate) { a = 1 - std::exp(-2 * kSoundPi * cutoff / rate); }
    double Low(double x)
    {
        // Each call moves the filter on by one sample, so it must run exactly once per sample and
        // in order.
        first += a * (x - first);
        second += a * (first - second);
        return second;
    }
};

void Render(const Voice& voice, Mix& mix)
{
    const size_t first = size_t(std::llround(voice.start * mix.rate));
    const size_t count = size_t(std::llround(voice.seconds * mix.rate));
    TwoPole low, high;
    if (voice.lowPass > 0)
        low.Set(voice.lowPass, mix.rate);
    if (voice.highPass > 0)
        high.Set(voice.highPass, mix.rate);
    const double target = voice.sweepTo > 0 ? voice.sweepTo : voice.frequency;
    double phase = 0;
    // Equal-power panning: the squares of the two gains add up to 1. A pan of -1 gives 1 and 0,
    // and 0 gives about 0.707 to both sides.
    const double left = std::cos((voice.pan + 1) * kSoundPi / 4), right = std::sin((voice.pan + 1) * kSoundPi / 4);
    for (size_t i = 0; i < count; ++i)
    {
        const double t = double(i) / mix.rate;
        // The sweep is even in pitch rather than in hertz: from 220 to 55 over 0.2 seconds it
        // passes 110 at 0.1. The frequency must be above zero for the ratio to exist.
        const double frequency = voice.frequency * std::pow(target / voice.frequency, t / voice.seconds);
        // Phase is summed step by step, since multiplying t by a changing frequency would bend the
        // sweep. Keeping only the fraction holds it in the 0 to 1 range the waveforms below
        // expect.
        phase += frequency / mix.rate;
        phase -= std::floor(phase);
        double value = 0;
        switch (voice.wave)
        {
        case 0: value = std::sin(2 * kSoundPi * phase); break;
        case 1: value = phase < 0.5 ? 1 : -1; break;
        case 2: value = 2 * phase - 1; break;
        case 3: value = 1 - 4 * std::fabs(phase - 0.5); break;
        // Only noise voices draw from the stream, so adding a tonal voice leaves the noise of the
        // others as it was.
        default: value = NextNoise(mix.noise); break;
        }
        if (voice.lowPass > 0)
            value = low.Low(value);
        // The high-pass is what remains after taking away the low-passed signal. It works on the
        // output of the low-pass above, so using both leaves a band.
        if (voice.highPass > 0)
            value -= high.Low(value);
        value *= voice.gain * Level(voice.envelope, t, voice.seconds);
        size_t frame = first + i;
        if (frame >= mix.frames)
        {
            // Without wrapping, everything past the end is cut off. A noise voice cut short also
            // draws fewer values, which shifts the noise of those after it.
            if (!mix.wrap)
                break;
            frame %= mix.frames;
        }
        // Mono ignores pan and adds the value at full strength.
        if (mix.channels == 1)
            mix.samples[frame] += value;
        else
        {
            mix.samples[frame * size_t(mix.channels)] += value * left;
            mix.samples[frame * size_t(mix.channels) + 1] += value * right;
        }
    }
}

bool ReadVoice(GeneratorReader& reader, double nyquist, Voice& voice)
{
    static const char* const kWaves[] = {"sine", "square", "saw", "triangle", "noise", nullptr};
    // The order matters: sweepTo falls back to the frequency just read, so a voice that gives none
    // holds its pitch. Nyquist, half the sample rate, bounds the frequencies and cut-offs.
    if (!reader.Valid() || !reader.Choice("wave", kWaves, 0, voice.wave) ||
        !reader.NumberAbove("frequency", 440, 0, nyquist, voice.frequency) ||
        !reader.NumberAbove("sweepTo", voice.frequency, 0, nyquist, voice.sweepTo) ||
        !reader.Number("start", 0, 0, 600, voice.start) || !reader.NumberAbove("seconds", 0.3, 0, 600, voice.seconds) ||
        !reader.Number("gain", 1, 0, 16, voice.gain) || !reader.Number("pan", 0, -1, 1, voice.pan) ||
        !reader.Number("lowPass", 0, 0, nyquist, voice.lowPass) ||
        !reader.Number("highPass", 0, 0, nyquist, voice.highPass))
        return false;
    if (const rapidjson::Value* value = reader.Member("envelope"))
    {
        // The nested reader shares the outer one's error string, so its message reaches the
        // caller. Without an envelope member the defaults in Envelope stand.
        GeneratorReader envelope(*value, reader.Path("envelope"), reader.Error());
        Envelope& e = voice.envelope;
        if (!envelope.Valid() || !envelope.Number("attack", 0.005, 0, 600, e.attack) ||
            !envelope.Number("decay", 0.1, 0, 600, e.decay) || !envelope.Number("sustain", 0.7, 0, 1, e.sustain) ||
            !envelope.Number("release", 0.1, 0, 600, e.release) || !envelope.Finish())
            return false;
    }
    return reader.Finish();
}

Voice MakeVoice(int wave, double frequency, double sweepTo, double seconds, double gain, double lowPass,
                double highPass, Envelope envelope)
{
    // Start and pan keep their defaults of 0; ReadMusic sets the start afterwards.
    Voice voice;
    voice.wave = wave;
    voice.frequency = frequency;
    voice.sweepTo = sweepTo;
    voice.seconds = seconds;
    voice.gain = gain;
    voice.lowPass = lowPass;
    voice.highPass = highPass;
    voice.envelope = envelope;
    return voice;
}

// The presets' voices, at their own length.
std::vector<Voice> PresetVoices(int preset, double& seconds)
{
    // Must stay in the order of the cases in Render's switch.
    enum
    {
        kSine,
        kSquare,
        kSaw,
        kTriangle,
        kNoise
    };
    // The cases follow the order of kPresets in GenerateSound, with the last name falling to
    // default. Each length covers its longest voice. Noise voices pass a frequency of 1 only to
    // keep Render's sweep ratio defined, as their sound does not depend on it.
    switch (preset)
    {
    case 0: // shot: a noise crack over a falling thump
        seconds = 0.35;
        return {MakeVoice(kNoise, 1, 1, 0.3, 1, 5000, 150, {0.001, 0.08, 0.1, 0.2}),
                MakeVoice(kSquare, 220, 55, 0.2, 0.5, 1200, 0, {0.001, 0.05, 0.3, 0.14})};
    case 1: // impact: a dull knock
        seconds = 0.25;
        return {MakeVoice(kNoise, 1, 1, 0.2, 0.8, 900, 60, {0.001, 0.05, 0.1, 0.14}),
                MakeVoice(kSine, 140, 60, 0.2, 1, 0, 0, {0.001, 0.05, 0.4, 0.14})};
    case 2: // explosion: a long low rumble
        seconds = 1.6;
        return {MakeVoice(kNoise, 1, 1, 1.6, 1, 700, 30, {0.005, 0.3, 0.4, 1.2}),
                MakeVoice(kSine, 70, 28, 1.2, 0.8, 0, 0, {0.005, 0.2, 0.5, 0.9})};
    case 3: // footstep: a short scuff
        seconds = 0.12;
        return {MakeVoice(kNoise, 1, 1, 0.1, 1, 1800, 200, {0.002, 0.03, 0.2, 0.06})};
    case 4: // click: a tick for buttons
        seconds = 0.03;
        return {MakeVoice(kSquare, 1800, 1200, 0.025, 0.6, 6000, 300, {0.0005, 0.01, 0.2, 0.012})};
    default: // chime: a bell-like chord
        seconds = 1.5;
        return {MakeVoice(kSine, 880, 880, 1.5, 1, 0, 0, {0.003, 0.3, 0.3, 1.1}),
                MakeVoice(kSine, 1320, 1320, 1.2, 0.5, 0, 0, {0.003, 0.2, 0.25, 0.9}),
                MakeVoice(kSine, 2217, 2217, 0.8, 0.25, 0, 0, {0.003, 0.1, 0.2, 0.6})};
    }
}

// A chord's notes as semitones above A4 (440 Hz) for its root in the octave below middle A.
bool ParseChord(const std::string& name, std::vector<int>& notes)
{
    static const int kLetters[7] = {0, 2, -9, -7, -5, -4, -2}; // A B C D E F G from A
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
        return false;
    // Sharps and flats move the root by one semitone. F#m7 starts from -4, goes to -3, and gives
    // the notes -15, -12, -8 and -5 below.
    int root = kLetters[name[0] - 'A'];
    size_t at = 1;
    if (at < name.size() && (name[at] == '#' || name[at] == 'b'))
        root += name[at++] == '#' ? 1 : -1;
    bool minor = false, seventh = false;
    if (at < name.size() && name[at] == 'm')
    {
        minor = true;
        ++at;
    }
    if (at < name.size() && name[at] == '7')
    {
        seventh = true;
        ++at;
    }
    // The parts must come in this order with nothing left over, so "Cmaj7" and "A7m" are refused.
    if (at != name.size())
        return false;
    // The root is followed by its third, 3 semitones up for minor or 4 for major, and its fifth, 7
    // up. The seventh is the minor one, 10 up.
    notes = {root - 12, root - 12 + (minor ? 3 : 4), root - 12 + 7};
    if (seventh)
        notes.push_back(root - 12 + 10);
    return true;
}

// Equal temperament: 12 semitones double the frequency, so -12 gives 220 Hz.
double NoteFrequency(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

bool ReadMusic(GeneratorReader& reader, double& seconds, std::vector<Voice>& voices)
{
    double tempo = 0;
    int64_t bars = 0, beats = 0;
    bool bass = true, drums = true, pad = true;
    const rapidjson::Value* chords = nullptr;
    if (!reader.Valid() || !reader.NumberAbove("tempo", 100, 20, 300, tempo) || !reader.Integer("bars", 4, 1, 64, bars) ||
        !reader.Integer("beatsPerBar", 4, 1, 16, beats) || !reader.List("chords", chords) ||
        !reader.Bool("bass", true, bass) || !reader.Bool("drums", true, drums) || !reader.Bool("pad", true, pad) ||
        !reader.Finish())
        return false;
    if (chords->Empty())
        return reader.Fail("chords", "needs at least one chord");
    // At a tempo of 100 with 4 beats a bar, a beat is 0.6 seconds, a bar 2.4 and four bars 9.6.
    const double beat = 60.0 / tempo, bar = beat * double(beats);
    seconds = bar * double(bars);
    for (int64_t b = 0; b < bars; ++b)
    {
        // The chords repeat when there are more bars than chords. With fewer bars, the surplus
        // chords are never parsed.
        const rapidjson::SizeType index = rapidjson::SizeType(b % int64_t(chords->Size()));
        const rapidjson::Value& chord = (*chords)[index];
        std::vector<int> notes;
        if (!chord.IsString() || !ParseChord(chord.GetString(), notes))
            return reader.Fail(("chords[" + std::to_string(index) + "]").c_str(),
                               "is not a chord: a letter A to G, then # or b, m for minor, 7 for a seventh");
        const double at = bar * double(b);
        if (pad)
            for (int note : notes)
            {
                Voice voice = MakeVoice(3, NoteFrequency(note), 0, bar, 0.18, 2500, 0, {0.08, 0.2, 0.7, 0.3});
                voice.sweepTo = voice.frequency;
                voice.start = at;
                voices.push_back(voice);
            }
        for (int64_t k = 0; k < beats; ++k)
        {
            const double t = at + beat * double(k);
            if (bass)
            {
                // The bass plays an octave below the chord's root, rising to the fifth on every
                // second beat. Its 0.9 of a beat leaves a gap before the next note.
                Voice voice = MakeVoice(2, NoteFrequency(notes[0] - 12 + (k % 2 == 1 ? 7 : 0)), 0, beat * 0.9, 0.35,
                                        600, 0, {0.005, 0.1, 0.6, 0.1});
                voice.sweepTo = voice.frequency;
                voice.start = t;
                voices.push_back(voice);
            }
            if (drums)
            {
                // Kicks fall on even beats counted from 0 and snares on odd ones; the zero gain on
                // odd beats keeps the kick out of the list.
                Voice kick = MakeVoice(0, 110, 45, 0.2, k % 2 == 0 ? 0.9 : 0.0, 0, 0, {0.001, 0.08, 0.3, 0.1});
                kick.start = t;
                if (kick.gain > 0)
                    voices.push_back(kick);
                if (k % 2 == 1)
                {
                    Voice snare = MakeVoice(4, 1, 1, 0.18, 0.5, 6000, 800, {0.001, 0.05, 0.2, 0.12});
                    snare.start = t;
                    voices.push_back(snare);
                }
                // Two hats a beat, the second half a beat later.
                for (int half = 0; half < 2; ++half)
                {
                    Voice hat = MakeVoice(4, 1, 1, 0.05, 0.18, 0, 6000, {0.001, 0.02, 0.1, 0.03});
                    hat.start = t + beat * 0.5 * half;
                    voices.push_back(hat);
                }
            }
        }
    }
    return true;
}
} // namespace

bool GenerateSound(const rapidjson::Value& description, const std::string& path, GeneratedSound& sound,
                   std::string& error)
{
    static const char* const kPresets[] = {"shot", "impact", "explosion", "footstep", "click", "chime", nullptr};
    GeneratorReader reader(description, path, error);
    int64_t rate = 0, channels = 0, seed = 0;
    double level = 0, seconds = 0;
    if (!reader.Valid() || !reader.Integer("rate", 44100, 8000, 192000, rate) ||
        !reader.Integer("channels", 1, 1, 2, channels) || !reader.NumberAbove("level", 0.9, 0, 1, level) ||
        !reader.Integer("seed", 1, 0, int64_t(1) << 53, seed))
        return false;
    // Exactly one source is allowed, so naming two is refused just like naming none.
    const int sources = (reader.Has("preset") ? 1 : 0) + (reader.Has("voices") ? 1 : 0) + (reader.Has("music") ? 1 : 0);
    if (sources != 1)
        return reader.FailHere("needs one of \"preset\", \"voices\" or \"music\"");
    const double nyquist = double(rate) / 2;
    std::vector<Voice> voices;
    bool loop = false;
    double natural = 0;
    if (reader.Has("preset"))
    {
        int preset = 0;
        if (!reader.Choice("preset", kPresets, 0, preset))
            return false;
        voices = PresetVoices(preset, natural);
    }
    else if (reader.Has("voices"))
    {
        const rapidjson::Value* list = nullptr;
        if (!reader.List("voices", list))
            return false;
        if (list->Empty())
            return reader.Fail("voices", "needs at least one voice");
        for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
        {
            GeneratorReader item((*list)[i], reader.Path("voices") + "[" + std::to_string(i) + "]", error);
            Voice voice;
            if (!ReadVoice(item, nyquist, voice))
                return false;
            voices.push_back(voice);
            // The natural length is the latest end of any voice, not a sum: a start of 0.5 and 0.3
            // seconds end at 0.8.
            natural = std::max(natural, voice.start + voice.seconds);
        }
    }
    else
    {
        GeneratorReader music(*reader.Member("music"), reader.Path("music"), error);
        if (!ReadMusic(music, natural, voices))
            return false;
        loop = true;
    }
    // The loop has to last a whole number of bars for the wrap to stay in time, so its length
    // cannot be overridden.
    if (loop && reader.Has("seconds"))
        return reader.Fail("seconds", "is the music's own: its bars at its tempo");
    // For the other sources, a shorter length cuts the voices off and a longer one adds silence at
    // the end.
    if (!reader.NumberAbove("seconds", natural, 0, 600, seconds) || !reader.Finish())
        return false;

    Mix mix;
    mix.rate = int(rate);
    mix.channels = int(channels);
    mix.frames = size_t(std::llround(seconds * double(rate)));
    mix.wrap = loop;
    // Setting the lowest bit guarantees the non-zero state that NextNoise needs.
    mix.noise = HashGeneratorSeed(uint64_t(seed), 0x534e44) | 1;
    mix.samples.assign(mix.frames * size_t(channels), 0.0);
    for (const Voice& voice : voices)
        Render(voice, mix);
    double peak = 0;
    for (double sample : mix.samples)
        peak = std::max(peak, std::fabs(sample));
    // This also keeps the scaling below from dividing by zero. The sound is filled only after this
    // last check, so a failure leaves the caller's one untouched.
    if (peak <= 0)
        return reader.FailHere("makes only silence");
    sound.rate = int(rate);
    sound.channels = int(channels);
    sound.samples.resize(mix.samples.size());
    // The loudest sample ends at exactly the level asked for: a peak of 2 and a level of 0.9
    // multiply everything by 0.45. Voice gains therefore matter only relative to each other.
    for (size_t i = 0; i < mix.samples.size(); ++i)
        sound.samples[i] = float(mix.samples[i] * level / peak);
    return true;
}
