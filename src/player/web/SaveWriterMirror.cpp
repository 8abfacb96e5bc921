// In the browser the writer runs on the main thread, so its copy goes through the
// preference store itself, which must be bound to the folder the save names.

#include <filesystem>

#include "engine/PlayerPrefs.h"
#include "player/SaveWriterMirror.h"

namespace {

class StoreMirror : public SaveWriter::Mirror {
public:
    std::string Put(const std::string& path, const std::string& key, const std::string& value,
                    bool durable) override {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (!engine::PlayerPrefs::IsOpen() || engine::PlayerPrefs::Folder() != folder)
            return "the preference store is not open at " + folder;
        if (!engine::PlayerPrefs::SetString(key, value) || !engine::PlayerPrefs::Save())
            return "the preference store cannot store the save " + folder;
        return {};
    }
};

} // namespace

std::unique_ptr<SaveWriter::Mirror> SaveWriter::Mirror::Create() {
    return std::make_unique<StoreMirror>();
}
