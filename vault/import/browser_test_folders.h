// Test helpers for the browsers' readers: a file system whose chosen files read differently at first
// (a browser rewriting its file while it is read).
#pragma once

#include <memory_folders.h>

#include <deque>
#include <map>

namespace ql::browser_test {

// Answers from a MemoryFolders, except that the first readings of a chosen file give texts of the test's
// own, one per reading, before the file's real contents.
class RewritingFolders final : public Folders {
public:
    explicit RewritingFolders(MemoryFolders& inner) : inner_(inner) {}
    void firstReads(const std::string& path, std::deque<std::string> texts) { early_[path] = std::move(texts); }
    [[nodiscard]] int reads(const std::string& path) const {
        auto it = reads_.find(path);
        return it == reads_.end() ? 0 : it->second;
    }

    std::optional<std::vector<FolderEntry>> list(const std::string& folder) override { return inner_.list(folder); }
    std::optional<std::string> readFile(const std::string& path) override {
        ++reads_[path];
        if (auto it = early_.find(path); it != early_.end() && !it->second.empty()) {
            std::string text = std::move(it->second.front());
            it->second.pop_front();
            return text;
        }
        return inner_.readFile(path);
    }
    bool exists(const std::string& path) override { return inner_.exists(path); }
    bool replaceFile(const std::string& path, const std::string& contents) override {
        return inner_.replaceFile(path, contents);
    }
    bool readOnly(const std::string& path) override { return inner_.readOnly(path); }
    bool deleteFile(const std::string& path) override { return inner_.deleteFile(path); }
    bool createFolder(const std::string& path) override { return inner_.createFolder(path); }
    std::vector<std::string> drives() override { return inner_.drives(); }

private:
    MemoryFolders& inner_;
    std::map<std::string, std::deque<std::string>> early_;
    std::map<std::string, int> reads_;
};

} // namespace ql::browser_test
