#pragma once

#include <string>
#include <string_view>

namespace engine {

// Replaces a whole file so that a crash, a kill or a full disk at any moment leaves either the old or the
// new content: the bytes go to "<file>.tmp", are synced, renamed over the file, and the folder is synced.
// A file-size limit makes the write fail like a full disk instead of killing the process (SIGXFSZ is
// ignored from the first use on).
class AtomicFile {
public:
    struct Result {
        bool ok = true;
        // On failure: the file the failing step acted on (the temporary file, or the target of the rename)
        // and the system's reason.
        std::string failedFile;
        std::string reason;
    };

    static Result write(const std::string& file, std::string_view content);
    // The temporary file a write uses for file.
    static std::string temporaryOf(const std::string& file);
    // Removes a temporary file an interrupted write left behind; true when there was one.
    static bool removeLeftover(const std::string& file);
};

} // namespace engine
