/*
 * Turns five short shader texts into the files seed0 to seed4, and stops with exit code 1 at a
 * wrong argument count or at the first file that cannot be opened.
 */
#include <cstdio>
#include <string>

// Writes the pass-text fuzzer's seed inputs into the folder given as the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    // The last two end inside an open block and an open comment.
    const char* const seeds[] = {
        "#version 300 es\n#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main(){ gl_Position = in_POSITION0; }\n#endif\n"
        "#ifdef FRAGMENT\nout vec4 c;\nvoid main(){ c = vec4(1); }\n#endif\n",
        "/* c */ #version 100 // x\n#extension GL_OES_EGL_image_external : require\n#ifdef VERTEX\n"
        "#if A\nHLSLcc_ClipDistances_3\n#endif\n#endif\n#ifdef FRAGMENT\nprecision mediump float;\n#endif\n",
        "#version 310 es\n#ifdef HULL\nh#endif\n#ifdef DOMAIN\nddd\n#endif\n#ifdef GEOMETRY\n\n#endif\n",
        "#ifdef VERTEX",
        "/*",
    };
    int index = 0;
    for (const char* seed : seeds)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        // Binary mode keeps line breaks as they are in the strings.
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fputs(seed, file);
        std::fclose(file);
    }
    return 0;
}
