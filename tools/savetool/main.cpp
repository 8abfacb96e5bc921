// savetool: decodes a save file to its JSON text, or encodes a JSON record into a save
// file, with the game's own record and storage code and the packaged cipher settings.
//
//   savetool decode FILE [--settings FILE]
//   savetool encode JSON_FILE OUT_FILE [--settings FILE]

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "player/AtomicFile.h"
#include "player/JsonTools.h"
#include "player/UserData.h"

namespace {

constexpr const char* Usage = "usage: savetool decode FILE [--settings FILE]\n"
                              "       savetool encode JSON_FILE OUT_FILE [--settings FILE]\n";

int Fail(const std::string& message) {
    std::cerr << "savetool: " << message << "\n";
    return 1;
}

int Decode(const std::string& file) {
    std::string stored, json, error;
    if (!JsonTools::ReadSaveFile(file, stored, error)) return Fail(error);
    if (!JsonTools::DecodeText(stored, json, error)) return Fail("cannot decipher " + file + ": " + error);
    std::cout << json;
    if (isatty(STDOUT_FILENO)) std::cout << "\n";
    std::cout.flush();
    UserData record;
    if (!UserData::FromJson(json, record, error))
        std::cerr << "savetool: warning: the text is not a player record: " << error << "\n";
    return 0;
}

int Encode(const std::string& jsonFile, const std::string& outFile) {
    std::string bytes, error;
    if (!AtomicFile::Read(jsonFile, bytes, error)) return Fail(error);
    UserData record;
    if (!UserData::FromJson(engine::Crypto::StripUtf8Bom(bytes), record, error))
        return Fail("not a player record " + jsonFile + ": " + error);
    const std::string stored = JsonTools::EncodeText(record.ToJson(), error);
    if (stored.empty()) return Fail("cannot encipher: " + error);
    if (!JsonTools::WriteSaveFile(outFile, stored, error)) return Fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--settings") {
            if (i + 1 >= argc) return Fail("--settings needs a file\n" + std::string(Usage));
            settings = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            std::cout << Usage;
            return 0;
        } else {
            args.push_back(arg);
        }
    }
    // A named settings file must be usable: quietly falling back to the packaged key
    // would write a save that the intended build cannot read.
    if (!settings.empty()) {
        if (access(settings.c_str(), R_OK) != 0) return Fail("cannot read the settings file " + settings);
        if (!engine::Settings::Load(settings))
            return Fail("the settings file is not a JSON object " + settings);
    }

    if (args.size() == 2 && args[0] == "decode") return Decode(args[1]);
    if (args.size() == 3 && args[0] == "encode") return Encode(args[1], args[2]);
    std::cerr << Usage;
    return 2;
}
