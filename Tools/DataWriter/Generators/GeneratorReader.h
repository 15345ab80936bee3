#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// Reads one object of a generator description, key by key, with the checks every generator shares: a
// value of the wrong type or out of its range, and any key no generator read, stop the writer with one
// message naming the key by its full path ("mesh.generate.parts[1].radius").
class GeneratorReader
{
public:
    GeneratorReader(const rapidjson::Value& object, std::string path, std::string& error);

    // False (the error set) when the described value is not an object.
    bool Valid();
    bool Has(const char* key) const;
    // The member, marked as read; null when absent.
    const rapidjson::Value* Member(const char* key);
    std::string Path(const char* key) const;
    const std::string& Path() const { return m_Path; }
    std::string& Error() { return m_Error; }

    // Absent keys take the fallback. Ranges are inclusive; "above" excludes its bound.
    bool Number(const char* key, double fallback, double minimum, double maximum, double& out);
    bool NumberAbove(const char* key, double fallback, double above, double maximum, double& out);
    bool Integer(const char* key, int64_t fallback, int64_t minimum, int64_t maximum, int64_t& out);
    bool Bool(const char* key, bool fallback, bool& out);
    bool String(const char* key, const char* fallback, std::string& out);
    // One of the choices (a null-terminated list); out is its index.
    bool Choice(const char* key, const char* const* choices, int fallback, int& out);
    // A list of exactly count numbers, each within the range.
    bool Numbers(const char* key, int count, const double* fallback, double minimum, double maximum,
                 double* out);
    // A colour: [r, g, b] or [r, g, b, a] bytes, or "rrggbb" / "rrggbbaa" hex text.
    bool Colour(const char* key, const uint8_t* fallback, uint8_t out[4]);
    // A required list; its elements are read by the caller.
    bool List(const char* key, const rapidjson::Value*& out, bool required = true);

    // Sets the error for the key and returns false.
    bool Fail(const char* key, const std::string& message);
    bool FailHere(const std::string& message);
    // False when the object holds a key nothing read.
    bool Finish();

private:
    const rapidjson::Value& m_Object;
    std::string m_Path;
    std::string& m_Error;
    std::vector<std::string> m_Read;
};

// A description's seed turned into a generator's state, the same on every machine.
uint64_t HashGeneratorSeed(uint64_t seed, uint64_t salt);
// Parses a colour value as GeneratorReader::Colour does; false when it is not one.
bool ParseGeneratorColour(const rapidjson::Value& value, uint8_t out[4]);
