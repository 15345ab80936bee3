/*
 * Turns a JSON motion description into the curves of an animation clip, each motion written as
 * plain functions of the time in seconds. GenerateMotion reads the kind and its options, then
 * takes one of two ways. A humanoid kind gathers named muscle channels, samples them and adds the
 * body's height and tilt; a creature kind first builds a quadruped figure, because its curves turn
 * bones found by their paths. Both ways end in SampleChannels, which turns a function into evenly
 * spaced keys with slopes limited so that jumps do not overshoot.
 */
#include "Tools/DataWriter/Generators/MotionGenerator.h"

#include "Tools/DataWriter/Generators/FigureGenerator.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
const double kMotionPi = 3.14159265358979323846;

typedef std::function<double(double)> Channel; // of the time in seconds

// A curve of one or more components sampled at even times: keys at the function's own values, slopes from
// the function on either side of the key. A slope is kept within three times the rise to the neighbouring
// key on its side (and to none against it), so a motion that jumps (a recoil, a strike) steps from one key
// to the next without overshooting, while a smooth one keeps its own direction at every key.
typedef std::function<void(double, double*)> Channels;

// Both arguments are per second. A slope that points against the rise becomes 0, since it would
// carry the curve past the key before turning back. Three times the rise is the bound within which
// a cubic between two keys stays monotone: a slope of 10 with a rise of 2 is cut to 6, and -10
// with -2 to -6.
double LimitedSlope(double slope, double rise)
{
    if (rise == 0 || (slope > 0) != (rise > 0))
        return 0;
    return rise > 0 ? std::min(slope, 3 * rise) : std::max(slope, 3 * rise);
}

// keys counts the intervals, so keys + 1 keys are made, with one at each end of the clip. Both
// length and keys must be above zero, because h and step are divisors below.
MotionCurve SampleChannels(const std::string& path, const std::string& className, const std::string& attribute,
                           int components, const Channels& f, double length, int keys)
{
    MotionCurve curve;
    curve.path = path;
    curve.className = className;
    curve.attribute = attribute;
    curve.components = components;
    const double h = length * 1e-4, step = length / keys;
    std::vector<double> values(size_t(keys + 1) * size_t(components));
    // The values are all taken before any slope, because limiting the outgoing slope of key k
    // needs the value at key k + 1.
    for (int k = 0; k <= keys; ++k)
        f(length * k / keys, &values[size_t(k) * size_t(components)]);
    std::vector<double> before(static_cast<size_t>(components)), after(static_cast<size_t>(components));
    for (int k = 0; k <= keys; ++k)
    {
        const double t = length * k / keys;
        // The clamps keep f within 0 to length; the side that is cut off at an end key is not used
        // for its slopes.
        f(std::max(0.0, t - h), before.data());
        f(std::min(length, t + h), after.data());
        const double* v = &values[size_t(k) * size_t(components)];
        // A key is laid out as the time, the values, the incoming slopes and then the outgoing
        // slopes, one number per component in each group: 4 numbers for a single channel, 13 for a
        // rotation.
        std::vector<double> key{t};
        key.insert(key.end(), v, v + components);
        for (int side = 0; side < 2; ++side)
            for (int c = 0; c < components; ++c)
            {
                const bool in = side == 0;
                // The slopes are one-sided, so a jump exactly on a key affects only the incoming
                // slope and the motion after it keeps its own direction. At the first and last
                // keys the side outside the clip borrows the slope from the inside.
                const double slope = in ? (k > 0 ? (v[c] - before[size_t(c)]) / h : (after[size_t(c)] - v[c]) / h)
                                        : (k < keys ? (after[size_t(c)] - v[c]) / h : (v[c] - before[size_t(c)]) / h);
                const int neighbour = in ? k - 1 : k + 1;
                // The outer side of an end key has no neighbour to overshoot, so its slope is kept
                // as it is.
                if (neighbour < 0 || neighbour > keys)
                {
                    key.push_back(slope);
                    continue;
                }
                // Later value minus earlier one on both sides, divided by the key spacing, so that
                // its sign and unit match those of the slope.
                const double rise = (in ? v[c] - values[size_t(neighbour) * size_t(components) + size_t(c)]
                                        : values[size_t(neighbour) * size_t(components) + size_t(c)] - v[c]) / step;
                key.push_back(LimitedSlope(slope, rise));
            }
        curve.keys.push_back(key);
    }
    return curve;
}

MotionCurve Sample(const std::string& path, const std::string& className, const std::string& attribute,
                   const Channel& f, double length, int keys)
{
    return SampleChannels(path, className, attribute, 1, [&](double t, double* out) { *out = f(t); }, length, keys);
}

// A rotation about one axis (0 x, 1 y, 2 z) by the angle in degrees the function gives.
MotionCurve SampleRotation(const std::string& path, int axis, const Channel& degrees, double length, int keys)
{
    return SampleChannels(path, "", "m_LocalRotation", 4, [&](double t, double* q) {
        // A quaternion holds the sine and cosine of half the angle, hence 360 and not 180: 90
        // degrees gives 0.707 on the axis and 0.707 in the last component. The four components
        // share each key, and the result is the bone's whole local rotation, not an addition to
        // it.
        const double half = degrees(t) * kMotionPi / 360;
        q[0] = q[1] = q[2] = 0;
        q[axis] = std::sin(half);
        q[3] = std::cos(half);
    }, length, keys);
}

double Wave(double t, double length, double offset = 0) { return std::sin(2 * kMotionPi * (t / length + offset)); }

// A kick that rises at once and dies away after the time.
double Kick(double t, double at, double decay) { return t < at ? 0 : std::exp(-(t - at) / decay); }

// A muscle's curve attribute and its value over time. The function runs only after the switch that
// made it has ended, so it must capture the locals of its case by value.
struct Muscle
{
    std::string name;
    Channel f;
};
} // namespace

// Curves are appended and the length and loop flag are set before later options are checked, so
// pass an empty motion and use it only when true is returned.
bool GenerateMotion(const rapidjson::Value& description, const std::string& path, GeneratedMotion& motion,
                    std::string& error)
{
    // The order is shared: kLengths gives the default length at the same index, the switches below
    // use the bare numbers, and 0 to 8 are humanoid while 9 to 14 are creatures. A new kind must
    // be fitted into all of these.
    static const char* const kKinds[] = {"idle",         "walk",          "run",         "aim",
                                         "fire",         "hurt",          "death",       "shelter",
                                         "activity",     "creatureIdle",  "creatureWalk", "creatureRun",
                                         "creatureAttack", "creatureHurt", "creatureDeath", nullptr};
    static const double kLengths[] = {3, 1, 0.66, 1, 1, 0.4, 1.2, 1, 2, 2.5, 1, 0.5, 0.8, 0.4, 1.2};
    GeneratorReader reader(description, path, error);
    int kind = 0;
    if (!reader.Valid())
        return false;
    if (!reader.Has("kind"))
        return reader.Fail("kind", "is required: the motion (idle, walk, run, aim, fire, hurt, death, shelter, "
                                   "activity, or a creature's)");
    double length = 0, amount = 0;
    std::string stepCurve;
    // Choice must come first, as it sets the kind that picks the default length in the next call.
    if (!reader.Choice("kind", kKinds, 0, kind) || !reader.NumberAbove("length", kLengths[kind], 0, 600, length) ||
        !reader.Number("amount", 1, 0, 2, amount) || !reader.String("stepCurve", "StepPhase", stepCurve))
        return false;
    motion.length = length;
    // Shots, hits, attacks and deaths play once. The others are made of constants and whole
    // cycles, so they can repeat.
    motion.loop = !(kind == 4 || kind == 5 || kind == 6 || kind == 12 || kind == 13 || kind == 14);
    // Thirty intervals a second, but at least 16 so that short clips keep their shape: 1 second
    // gives 30, while 0.4 seconds would give 12 and gets 16.
    const int keys = std::max(16, int(std::ceil(length * 30)));
    const double a = amount;
    std::vector<Muscle> muscles;
    const bool stepping = kind == 1 || kind == 2 || kind == 10 || kind == 11;
    double deathBack = -1; // a death falls backwards (-1) or forwards

    if (kind <= 8)
    {
        // Muscles turn the generated joints in radians. Arms hang by the sides unless the motion raises them.
        auto armsDown = [&]() {
            muscles.push_back({"Left Arm Down-Up", [](double) { return -1.3; }});
            muscles.push_back({"Right Arm Down-Up", [](double) { return -1.3; }});
        };
        auto aimPose = [&](double recoilDecay, std::vector<double> shots, double recoil) {
            // Shots that overlap add up, but the sum is capped at 1 so a burst does not push the
            // arm ever further. Rifle shots 0.1 s apart with a decay of 0.07 leave 0.24 of the
            // first at the second, and 1.24 is cut to 1. With no shots the kick is 0 and the pose
            // holds still.
            auto kick = [=](double t) {
                double sum = 0;
                for (double at : shots)
                    sum += Kick(t, at, recoilDecay);
                return std::min(1.0, sum) * recoil;
            };
            muscles.push_back({"Right Arm Down-Up", [=](double t) { return 0.05 + 0.5 * kick(t); }});
            muscles.push_back({"Right Arm Front-Back", [=](double t) { return 1.2 * a + 0.2 * kick(t); }});
            muscles.push_back({"Left Arm Down-Up", [](double) { return -0.3; }});
            muscles.push_back({"Left Arm Front-Back", [=](double) { return 1.35 * a; }});
            muscles.push_back({"Left Forearm Stretch", [](double) { return 0.3; }});
            muscles.push_back({"Right Forearm Stretch", [=](double t) { return 0.5 - 0.4 * kick(t); }});
            muscles.push_back({"Spine Twist Left-Right", [](double) { return 0.1; }});
            muscles.push_back({"Spine Front-Back", [=](double t) { return -0.15 * kick(t); }});
        };
        switch (kind)
        {
        case 0: // idle: breathing, a slow look about
            armsDown();
            muscles.push_back({"Chest Front-Back", [=](double t) { return 0.04 * a * Wave(t, length); }});
            muscles.push_back({"Head Turn Left-Right", [=](double t) { return 0.08 * a * Wave(t, length, 0.25); }});
            break;
        case 1:
        case 2:
        {
            // Each leg is furthest forward at its foot's contact: the left at the start, the right halfway.
            const double stride = (kind == 1 ? 0.35 : 0.6) * a, knee = kind == 1 ? 0.35 : 0.7;
            for (int side = 0; side < 2; ++side)
            {
                const double offset = side == 0 ? 0 : 0.5;
                const std::string s = side == 0 ? "Left" : "Right";
                muscles.push_back({s + " Upper Leg Front-Back", [=](double t) { return stride * Wave(t, length, offset + 0.25); }});
                // The knee bends only while its leg swings forward: for the left leg the wave is
                // positive in the second half of the cycle, and a walk goes from 0.1 down to -0.25
                // at three quarters. The maximum with 0 keeps the leg stretched during the other
                // half.
                muscles.push_back({s + " Lower Leg Stretch",
                                   [=](double t) { return 0.1 - knee * std::max(0.0, Wave(t, length, offset + 0.5)); }});
                // The minus sign swings each arm against the leg on its own side.
                muscles.push_back({s + " Arm Front-Back", [=](double t) { return -0.8 * stride * Wave(t, length, offset + 0.25); }});
                muscles.push_back({s + " Arm Down-Up", [](double) { return -1.25; }});
            }
            muscles.push_back({"Spine Twist Left-Right", [=](double t) { return 0.1 * a * Wave(t, length, 0.25); }});
            muscles.push_back({"Spine Front-Back", [=](double) { return kind == 1 ? 0.05 : 0.25 * a; }});
            break;
        }
        case 3:
            aimPose(0.06, {}, 0);
            break;
        case 4:
        {
            static const char* const kWeapons[] = {"pistol", "rifle", "shotgun", nullptr};
            static const double kRecoil[] = {0.5, 0.35, 0.9}, kRate[] = {0.3, 0.1, 0.6};
            int weapon = 0;
            int64_t burst = 0;
            const rapidjson::Value* shots = nullptr;
            if (!reader.Choice("weapon", kWeapons, 0, weapon) || !reader.Integer("burst", 1, 1, 10, burst) ||
                !reader.List("shots", shots, false))
                return false;
            std::vector<double> times;
            for (rapidjson::SizeType i = 0; shots != nullptr && i < shots->Size(); ++i)
            {
                if (!(*shots)[i].IsNumber() || !((*shots)[i].GetDouble() >= 0 && (*shots)[i].GetDouble() < 1))
                    return reader.Fail("shots", "holds normalised times, from 0 up to 1");
                times.push_back((*shots)[i].GetDouble());
            }
            // A missing list and an empty one both give a single shot time, a fifth of the way in.
            if (times.empty())
                times.push_back(0.2);
            std::vector<double> seconds;
            for (double at : times)
                for (int64_t k = 0; k < burst; ++k)
                {
                    // Shot times are fractions of the clip but the gaps within a burst are
                    // seconds, so only here can a burst be seen to run over: in a 1 second clip a
                    // pistol burst from 0.2 lands at 0.2, 0.5 and 0.8, and a fourth shot at 1.1 is
                    // refused.
                    const double t = at * length + double(k) * kRate[weapon];
                    if (t >= length)
                        return reader.Fail("burst", "runs past the clip's end: a longer clip or fewer shots");
                    seconds.push_back(t);
                }
            aimPose(0.07, seconds, kRecoil[weapon] * a);
            break;
        }
        case 5:
        {
            static const char* const kSides[] = {"front", "back", nullptr};
            int side = 0;
            if (!reader.Choice("side", kSides, 0, side))
                return false;
            const double sign = side == 0 ? -1 : 1; // hit from the front bends back
            armsDown();
            // The ramp over the first 0.05 s starts the clip at rest, where the kick alone would
            // start at its full height. With a decay of a third of the length, about 0.05 of the
            // kick is left at the end.
            muscles.push_back({"Spine Front-Back", [=](double t) { return sign * 0.5 * a * Kick(t, 0, length / 3) * std::min(1.0, t / 0.05); }});
            muscles.push_back({"Head Nod Down-Up", [=](double t) { return sign * 0.4 * a * Kick(t, 0, length / 3) * std::min(1.0, t / 0.05); }});
            break;
        }
        case 6:
        {
            int64_t variant = 1;
            if (!reader.Integer("variant", 1, 1, 2, variant))
                return false;
            const double back = variant == 1 ? -1 : 1;
            deathBack = back;
            // Rises evenly over the first 70% of the clip and then holds, so the body lies still
            // at the end: 0.84 s of a 1.2 s clip. The amount does not scale a death.
            auto fall = [=](double t) { return std::min(1.0, t / (0.7 * length)); };
            muscles.push_back({"Spine Front-Back", [=](double t) { return back * 0.7 * fall(t); }});
            muscles.push_back({"Left Upper Leg Front-Back", [=](double t) { return 0.5 * fall(t); }});
            muscles.push_back({"Right Upper Leg Front-Back", [=](double t) { return 0.4 * fall(t); }});
            muscles.push_back({"Left Lower Leg Stretch", [=](double t) { return -0.9 * fall(t); }});
            muscles.push_back({"Right Lower Leg Stretch", [=](double t) { return -0.8 * fall(t); }});
            muscles.push_back({"Left Arm Down-Up", [=](double t) { return -1.3 + 1.1 * fall(t); }});
            muscles.push_back({"Right Arm Down-Up", [=](double t) { return -1.3 + 0.9 * fall(t); }});
            muscles.push_back({"Head Nod Down-Up", [=](double t) { return back * 0.5 * fall(t); }});
            break;
        }
        case 7: // shelter: crouched behind cover, head low
            armsDown();
            muscles.push_back({"Left Upper Leg Front-Back", [=](double) { return 0.65 * a; }});
            muscles.push_back({"Right Upper Leg Front-Back", [=](double) { return 0.65 * a; }});
            muscles.push_back({"Left Lower Leg Stretch", [=](double) { return -0.75 * a; }});
            muscles.push_back({"Right Lower Leg Stretch", [=](double) { return -0.75 * a; }});
            muscles.push_back({"Spine Front-Back", [=](double t) { return 0.3 * a + 0.02 * Wave(t, length); }});
            break;
        default: // activity: both hands at work in front
            muscles.push_back({"Right Arm Front-Back", [=](double t) { return 0.45 + 0.2 * a * Wave(t, length); }});
            muscles.push_back({"Left Arm Front-Back", [=](double t) { return 0.45 + 0.2 * a * Wave(t, length, 0.5); }});
            muscles.push_back({"Right Arm Down-Up", [](double) { return -0.3; }});
            muscles.push_back({"Left Arm Down-Up", [](double) { return -0.3; }});
            muscles.push_back({"Right Forearm Stretch", [=](double t) { return 0.2 * a * Wave(t, length, 0.25); }});
            muscles.push_back({"Spine Front-Back", [](double) { return 0.2; }});
            break;
        }
        if (reader.Has("figure"))
            return reader.Fail("figure", "belongs to a creature's motion; a humanoid's muscles need none");
        // The muscles are sampled here, once the case has chosen them; an empty path puts the
        // curves on the figure's root.
        for (const Muscle& muscle : muscles)
            motion.curves.push_back(Sample("", "Animator", muscle.name, muscle.f, length, keys));
        // The body's place, in hips' heights above the figure's root: without it the hips would sit on the
        // ground. Standing, the body's centre is that far up on every generated humanoid (the proportions
        // scale with the height); a walk bobs, a crouch lowers it, a death lays it down, turned about x.
        const double standing = 1.0614;
        Channel height = [=](double) { return standing; };
        Channel tilt = [](double) { return 0.0; };
        if (kind == 1 || kind == 2)
            height = [=](double t) { return standing - (kind == 1 ? 0.012 : 0.03) * a * (1 - std::cos(4 * kMotionPi * t / length)); };
        else if (kind == 7)
            height = [=](double) { return standing - 0.16 * a; };
        else if (kind == 6)
        {
            const double back = deathBack;
            auto fall = [=](double t) { return std::min(1.0, t / (0.7 * length)); };
            // Squaring makes the fall gather speed: halfway through, the body has dropped 0.22 of
            // the 0.88 and turned a quarter of the 1.45 radians. Height and tilt share the curve
            // so that they land together.
            height = [=](double t) { return standing - 0.88 * fall(t) * fall(t); };
            tilt = [=](double t) { return back * 1.45 * fall(t) * fall(t); };
        }
        motion.curves.push_back(Sample("", "Animator", "RootT.x", [](double) { return 0.0; }, length, keys));
        motion.curves.push_back(Sample("", "Animator", "RootT.y", height, length, keys));
        motion.curves.push_back(Sample("", "Animator", "RootT.z", [](double) { return 0.0; }, length, keys));
        // x and w are the sine and cosine of half the tilt, which keeps the four RootQ curves a
        // unit quaternion; with no tilt they are 0 and 1.
        motion.curves.push_back(Sample("", "Animator", "RootQ.x", [=](double t) { return std::sin(tilt(t) / 2); }, length, keys));
        motion.curves.push_back(Sample("", "Animator", "RootQ.y", [](double) { return 0.0; }, length, keys));
        motion.curves.push_back(Sample("", "Animator", "RootQ.z", [](double) { return 0.0; }, length, keys));
        motion.curves.push_back(Sample("", "Animator", "RootQ.w", [=](double t) { return std::cos(tilt(t) / 2); }, length, keys));
    }
    else
    {
        // The figure is generated only for its bone paths, so the description must give the same
        // hierarchy as the creature that will play the clip. Without one a default quadruped is
        // used.
        const rapidjson::Value* figureDescription = reader.Member("figure");
        rapidjson::Document quadruped;
        quadruped.Parse(R"({"kind": "quadruped"})");
        Figure figure;
        if (!GenerateFigure(figureDescription != nullptr ? *figureDescription : quadruped, reader.Path("figure"),
                            figure, error))
            return false;
        if (figure.humanoid)
            return reader.Fail("figure", "must be a quadruped for a creature's motion");
        double strike = 0;
        if (!reader.Number("strike", 0.4, 0, 1, strike))
            return false;
        // The names passed in must be bones of the generated figure, because the index found is
        // used directly.
        auto pathOf = [&](const char* bone) { return figure.bones[size_t(figure.Find(bone))].Path(figure.bones); };
        const double swing = (kind == 11 ? 35 : 20) * a;
        switch (kind)
        {
        case 9:
            motion.curves.push_back(SampleRotation(pathOf("Neck"), 0, [=](double t) { return 5 * a * Wave(t, length); }, length, keys));
            motion.curves.push_back(SampleRotation(pathOf("Tail"), 1, [=](double t) { return 15 * a * Wave(t, length); }, length, keys));
            break;
        case 10:
        case 11:
        {
            // A trot: diagonal legs together, the front left furthest forward at the first contact.
            static const char* const kLegs[] = {"FrontLeftUpperLeg", "FrontRightUpperLeg", "BackLeftUpperLeg",
                                                "BackRightUpperLeg"};
            // At the start an offset of 0.25 gives the wave 1 and 0.75 gives -1, so in a walk the
            // front left and back right legs stand at -20 degrees and the other pair at +20.
            static const double kOffsets[] = {0.25, 0.75, 0.75, 0.25};
            for (int leg = 0; leg < 4; ++leg)
            {
                const double offset = kOffsets[leg];
                motion.curves.push_back(SampleRotation(pathOf(kLegs[leg]), 0,
                                                       [=](double t) { return -swing * Wave(t, length, offset); }, length, keys));
            }
            motion.curves.push_back(SampleRotation(pathOf("Neck"), 0, [=](double t) { return 4 * a * Wave(t, length, 0.5); }, length, keys));
            break;
        }
        case 12:
            motion.curves.push_back(SampleRotation(pathOf("Neck"), 0, [=](double t) {
                const double at = strike * length;
                // The neck draws back to -10 degrees until the strike, then jumps to 35 and dies
                // away. With the default length and strike the jump comes at 0.32 s. A strike of 0
                // skips the draw, and with it the division by zero, since t is never below 0.
                return t < at ? -10 * a * t / at : 35 * a * Kick(t, at, length / 5);
            }, length, keys));
            break;
        case 13:
            motion.curves.push_back(SampleRotation(pathOf("Spine"), 2, [=](double t) { return 15 * a * Kick(t, 0, length / 3) * std::min(1.0, t / 0.04); }, length, keys));
            break;
        default:
            // The body rolls onto its side over the first 60% of the clip and stays there.
            motion.curves.push_back(SampleRotation(pathOf("Hips"), 2, [=](double t) { return 85 * std::min(1.0, t / (0.6 * length)); }, length, keys));
            break;
        }
    }
    if (stepping)
        motion.curves.push_back(Sample("", "Animator", stepCurve, [=](double t) { return Wave(t, length); }, length, keys));
    return reader.Finish();
}
