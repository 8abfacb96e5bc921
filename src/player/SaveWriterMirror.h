#pragma once
// Where SaveWriter copies the stored text besides the save file: the preference store
// under the save's key, so a launch that cannot read the file still finds the newest
// record. On the desktop the copy goes through a database connection of the writer's
// own; in the browser, where the writer runs on the main thread, through the store.

#include <memory>
#include <string>

#include "player/SaveWriter.h"

class SaveWriter::Mirror {
public:
    virtual ~Mirror() = default;
    /// The platform's mirror.
    static std::unique_ptr<Mirror> Create();
    /// Stores value under key in the store whose database is at path and commits;
    /// empty on success, else the failure.
    virtual std::string Put(const std::string& path, const std::string& key, const std::string& value,
                            bool durable) = 0;
};
