/*
 * Answers fixed questions about the kit's numbers: the English text of a result code, the channel
 * count of a speaker mode, and a refusal for the two debug level calls. Each answer depends on the
 * argument alone. Nothing here allocates, takes a lock or changes shared state, so the functions
 * can be called before the kit is initialised and from any thread, including from error paths
 * where memory has run out.
 */
#include "Platform/AudioKit/AudioKit.h"

namespace audiokit
{
namespace
{
// One text per result code, in code order.
const char* const kResultTexts[kResultCount] = {
    "No errors.",                                                           // 0
    "A channel was stolen while it was being set up.",                      // 1
    "The sound card does not offer the requested capability.",              // 2
    "The sound card cannot play 5.1 or 7.1 in hardware.",                   // 3
    "An error occurred in the CD driver.",                                  // 4
    "A CD drive is not ready.",                                             // 5
    "The CD has no audio tracks.",                                          // 6
    "The CD drive reported an unknown error.",                              // 7
    "The filter chain could not be initialised.",                           // 8
    "A channel handle belongs to a channel that no longer plays.",          // 9
    "No free channel was left to play on.",                                 // 10
    "The sound data could not be converted.",                               // 11
    "A DSP connection failed: it would form a loop or one end is missing.", // 12
    "A DSP unit cannot take more inputs of this format.",                   // 13
    "A DSP unit reported an error while it processed.",                     // 14
    "A DSP unit was not found in the graph.",                               // 15
    "A DSP unit is still running.",                                         // 16
    "A DSP unit has too many connections.",                                 // 17
    "The file is in use by another sound.",                                 // 18
    "The file is damaged or could not be read.",                            // 19
    "A seek in the file failed.",                                           // 20
    "The disk holding the file was ejected while it was read.",             // 21
    "The end of the file was reached while data was still wanted.",         // 22
    "The file was not found.",                                              // 23
    "The file holds unsupported data.",                                     // 24
    "The sound format is not supported.",                                   // 25
    "An error occurred in the HTTP layer.",                                 // 26
    "The HTTP server refused access.",                                      // 27
    "The HTTP proxy needs authentication.",                                 // 28
    "The HTTP server reported an error.",                                   // 29
    "The HTTP request timed out.",                                          // 30
    "The kit was not initialised.",                                         // 31
    "The kit was initialised twice.",                                       // 32
    "An internal error occurred in the kit.",                               // 33
    "The sound card does not support this float format.",                   // 34
    "A value passed is not a valid floating-point number.",                 // 35
    "An invalid object handle was used. ",                                  // 36
    "A parameter passed was invalid.",                                      // 37
    "The position is beyond the end of the data.",                          // 38
    "The speaker setting is not valid for this call.",                      // 39
    "The sync point is not valid.",                                         // 40
    "The vector is not normalised or not orthogonal.",                      // 41
    "The output buffer is full.",                                           // 42
    "Not enough memory or resources.",                                      // 43
    "Hardware memory is not enough for this sound.",                        // 44
    "Sound memory was freed while it was in use.",                          // 45
    "The operation needs the network.",                                     // 46
    "No network connection could be made.",                                 // 47
    "A network socket reported an error.",                                  // 48
    "The network URL is not valid.",                                        // 49
    "The network operation would block.",                                   // 50
    "The operation needs 3-D sound.",                                       // 51
    "The operation needs a hardware sound.",                                // 52
    "The operation needs a software sound.",                                // 53
    "The object is not ready yet.",                                         // 54
    "The output reported an allocation failure.",                           // 55
    "The output could not create its buffer.",                              // 56
    "The output driver reported a call failure.",                           // 57
    "The output could not enumerate its devices.",                          // 58
    "The output format is not supported.",                                  // 59
    "The output device could not be initialised.",                          // 60
    "The output cannot take a software format change.",                     // 61
    "The output has too many hardware voices in use.",                      // 62
    "A plug-in reported an error.",                                         // 63
    "A plug-in was not found.",                                             // 64
    "A plug-in resource is missing.",                                       // 65
    "A recording device reported an error.",                                // 66
    "The reverb instance is not valid.",                                    // 67
    "Subsound allocation failed.",                                          // 68
    "The subsound is already in use.",                                      // 69
    "The subsound is not a sound of this kind.",                            // 70
    "The tag was not found.",                                               // 71
    "Too many channels were asked for.",                                    // 72
    "Not enough data has arrived to play.",                                 // 73
    "A managed call failed.",                                               // 74
    "The event system reported an error.",                                  // 75
    "An event is already loaded.",                                          // 76
    "An event failed to load.",                                             // 77
    "The event is still playing.",                                          // 78
    "The version of a loaded file does not match.",                         // 79
    "The operation is not supported.",                                      // 80
    "A music channel was not found.",                                       // 81
    "Music is not ready to play.",                                          // 82
    "The music callback failed.",                                           // 83
    "The music bank is not valid.",                                         // 84
    "A music cue was not found.",                                           // 85
    "A music parameter was not found.",                                     // 86
    "The record driver is not valid.",                                      // 87
    "The record format is not supported.",                                  // 88
    "The record device is already recording.",                              // 89
    "The record device was disconnected.",                                  // 90
    "The record buffer is too small.",                                      // 91
    "The requested object type is not supported.",                          // 92
    "The data is in an unsupported byte order.",                            // 93
    "A thread could not be started.",                                       // 94
    "The device was lost and must be reset.",                               // 95
};
} // namespace

// Uses the code itself as the index into the table, so a text's position is its meaning: code 25
// yields "The sound format is not supported." Inserting or removing a line in the middle shifts
// the texts after it to the wrong codes. The table's size is kResultCount, so one text too many
// does not compile, while one too few compiles and leaves a null pointer in the last place; change
// the count and the texts together.
const char* ErrorString(Result result)
{
    // Both ends are checked because the value goes straight into the index: -1 would read before
    // the table and kResultCount just past it. Codes outside the range get a general text, so the
    // caller has a string to print in either case.
    if (result < 0 || result >= kResultCount)
        return "Unknown error.";
    // The text is a string literal that lives as long as the program. The caller may keep the
    // pointer and must not free it.
    return kResultTexts[result];
}

// Maps a speaker mode to the number of interleaved channels. The mode is a label and not a count:
// mode 3 means four channels, mode 4 five, mode 5 six and mode 6 eight. The result is at least 1,
// so a caller may size a buffer or divide by it without a test for zero.
int SpeakerModeChannels(int speakerMode)
{
    switch (speakerMode)
    {
    // The one mode below stereo. Mode 0 does not land here; it falls to the default and gives two
    // channels.
    case 1:
        return 1;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    // The count jumps from six to eight here, so adding one to the mode number does not work as a
    // formula; no mode gives three or seven.
    case 6:
        return 8;
    // Mode 2, the default of RegisterWavFileDriver, is answered here, together with 0, negative
    // numbers and modes above 6. An unknown mode is thus treated as stereo and not reported, so a
    // caller that must reject bad modes has to test the number itself.
    default:
        return 2;
    }
}

// Refuses without touching the pointer, so the caller's variable keeps the value it had and null
// is accepted. Read the variable only after checking the result.
Result Debug_GetLevel(unsigned*)
{
    return kErrUnsupported;
}

// Ignores the level and stores nothing, so a call has no effect on later ones. The result tells
// the caller that the level was not taken.
Result Debug_SetLevel(unsigned)
{
    return kErrUnsupported;
}
} // namespace audiokit
