/*
 * Finds the profiles of Chromium browsers and turns their bookmark files into import candidates.
 * Profiles come from each browser's "Local State" file, with fixed places tried as well. A
 * bookmarks file is parsed as a stream of events: BookmarksReader keeps one stack of open JSON
 * containers and one of open bookmark nodes, and writes links into a ChromiumParse.
 * readChromiumProfile then makes candidates of those links, or messages where a file fails.
 */
#include "chromium_bookmarks.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace ql {

namespace {

using Json = nlohmann::json;

// What the next value in the file is to the reader.
enum class Role { Skip, Top, Roots, Node, Children, Name, Type, Url };

// One open object or array. The flag tells valueRole whether the next value's role comes from the
// preceding key or from the array itself.
struct Frame {
    bool object;
    Role role;
};

// A bookmark node still being read. Its keys may come in any order, so whether it is a link or a
// folder is settled when its object ends. Links are held as indexes into the result, which stay
// valid while that vector grows.
struct Node {
    bool isRoot = false;
    std::string name, type, url;
    bool hasUrl = false, nameNotText = false, urlNotText = false;
    std::vector<std::size_t> links; // links whose innermost folder this node is
};

// Walks the file's events with a stack of its own: no depth of nesting costs the call stack.
class BookmarksReader final : public nlohmann::json_sax<Json> {
public:
    BookmarksReader(ChromiumParse& out, std::size_t size) : out_(out), size_(size) {}

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }

    // Where a key is repeated the last value wins, so text clears the mark that an earlier
    // non-text value left.
    bool string(string_t& s) override {
        const Role role = valueRole();
        if (role == Role::Name || role == Role::Type || role == Role::Url) {
            Node& n = nodes_.back();
            if (role == Role::Name) {
                n.name = std::move(s);
                n.nameNotText = false;
            } else if (role == Role::Type) {
                n.type = std::move(s);
            } else {
                n.url = std::move(s);
                n.hasUrl = true;
                n.urlNotText = false;
            }
        }
        return true;
    }

    bool start_object(std::size_t) override {
        Role role = valueRole();
        if (frames_.empty()) {
            role = Role::Top;
            topObject_ = true;
        } else if (role == Role::Roots && frames_.back().role == Role::Roots) {
            role = Role::Node;
        } else if (role != Role::Roots && role != Role::Node) {
            notText(role);
            role = Role::Skip;
        }
        // Must run before the new frame is pushed, because frames_.back() is still the parent here
        // and tells whether this node is a root.
        if (role == Role::Node) {
            nodes_.emplace_back();
            nodes_.back().isRoot = frames_.back().role == Role::Roots;
        }
        frames_.push_back({true, role});
        return true;
    }

    // Stores the role for the value that follows. Inside a skipped object each key gives Skip, so
    // a "name" or "url" nested there cannot touch the open node.
    bool key(string_t& k) override {
        switch (frames_.back().role) {
        case Role::Top: next_ = k == "roots" ? Role::Roots : Role::Skip; break;
        case Role::Roots:
            next_ = k == "bookmark_bar" || k == "other" || k == "synced" ? Role::Roots : Role::Skip;
            break;
        case Role::Node:
            next_ = k == "children" ? Role::Children
                    : k == "name"   ? Role::Name
                    : k == "type"   ? Role::Type
                    : k == "url"    ? Role::Url
                                    : Role::Skip;
            break;
        default: next_ = Role::Skip;
        }
        return true;
    }

    bool end_object() override {
        const Frame f = frames_.back();
        frames_.pop_back();
        // Node frames and nodes_ grow and shrink together, so the last node is the one whose
        // object just ended.
        if (f.role == Role::Node) endNode();
        return true;
    }

    bool start_array(std::size_t) override {
        Role role = valueRole();
        if (role != Role::Children) {
            notText(role);
            role = Role::Skip;
        }
        frames_.push_back({false, role});
        return true;
    }

    bool end_array() override {
        frames_.pop_back();
        return true;
    }

    // Returning false stops the parse. Links gathered up to then stay in the result, so callers
    // must look at ok before using them.
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& e) override {
        out_.ok = false;
        // Cut short: the input ended where more was due, also inside a string or a literal.
        const std::string_view what = e.what();
        // "unexpected end of input" also contains the words "expected end of input", so it needs
        // its own test ahead of the exclusion. The exclusion keeps surplus text after a complete
        // value from passing as a cut file.
        const bool cut = what.find("unexpected end of input") != std::string_view::npos ||
                         (position >= size_ && what.find("expected end of input") == std::string_view::npos);
        if (cut) {
            out_.error = "it is cut short at byte " + std::to_string(position);
        } else {
            out_.error = "it is not valid JSON at byte " + std::to_string(position) + " (near \"" +
                         lastToken.substr(0, 24) + "\")";
        }
        return false;
    }

    [[nodiscard]] bool topObject() const { return topObject_; }

private:
    // The role of the value that starts now: after a key, the key's; in an array, its elements'.
    Role valueRole() {
        if (frames_.empty()) return Role::Top;
        const Frame& f = frames_.back();
        // Taking the role also resets it, so each event that starts a value must call this exactly
        // once.
        if (f.object) return std::exchange(next_, Role::Skip);
        return f.role == Role::Children ? Role::Node : Role::Skip;
    }

    bool scalar() {
        notText(valueRole());
        return true;
    }

    // A name or an address that is a number, an object or anything but text.
    void notText(Role role) {
        if (role == Role::Name) {
            nodes_.back().name.clear();
            nodes_.back().nameNotText = true;
        } else if (role == Role::Url) {
            nodes_.back().url.clear();
            nodes_.back().hasUrl = false;
            nodes_.back().urlNotText = true;
        }
    }

    // Runs for inner nodes before outer ones, and only now is a folder's name certain, as it may
    // follow "children". A link in "News" inside "Tech" therefore gets the group "News" and is not
    // handed on to "Tech".
    void endNode() {
        Node n = std::move(nodes_.back());
        nodes_.pop_back();
        // The links found inside take this folder as their group; a root is no group.
        for (std::size_t i : n.links) out_.links[i].group = n.isRoot ? std::string() : n.name;
        if (n.nameNotText) ++out_.notText;
        // A node without a type counts as a link if it had a "url" key, even one whose value was
        // not text.
        const bool isLink = n.type == "url" || (n.type.empty() && (n.hasUrl || n.urlNotText));
        // nodes_ is empty here just for a root, which has no parent to hold it as a link.
        if (!isLink || nodes_.empty()) return;
        // A node of type "url" that lacks the key altogether is counted here too, not just one
        // with a non-text address.
        if (!n.hasUrl) {
            ++out_.notText;
            return;
        }
        out_.links.push_back({std::move(n.url), std::move(n.name), {}});
        // The group was left empty above; the parent fills it in through this index when it ends.
        nodes_.back().links.push_back(out_.links.size() - 1);
    }

    ChromiumParse& out_;
    std::vector<Frame> frames_;
    std::vector<Node> nodes_;
    Role next_ = Role::Skip;
    std::size_t size_;
    bool topObject_ = false;
};

// The names come from a JSON file and are joined into paths, so separators, colons and dot names,
// which could lead out of the user data folder, are refused.
bool plainFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

std::string join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

} // namespace

// The order of this table is the order in which profiles are listed. The flag picks the roaming
// folder instead of the local one as the base of the path.
const std::vector<ChromiumBrowser>& chromiumBrowsers() {
    static const std::vector<ChromiumBrowser> browsers = {
        {"Chrome", false, "Google\\Chrome\\User Data"},
        {"Chrome Beta", false, "Google\\Chrome Beta\\User Data"},
        {"Chrome Dev", false, "Google\\Chrome Dev\\User Data"},
        {"Chrome Canary", false, "Google\\Chrome SxS\\User Data"},
        {"Edge", false, "Microsoft\\Edge\\User Data"},
        {"Edge Beta", false, "Microsoft\\Edge Beta\\User Data"},
        {"Edge Dev", false, "Microsoft\\Edge Dev\\User Data"},
        {"Edge Canary", false, "Microsoft\\Edge SxS\\User Data"},
        {"Brave", false, "BraveSoftware\\Brave-Browser\\User Data"},
        {"Vivaldi", false, "Vivaldi\\User Data"},
        {"Opera", true, "Opera Software\\Opera Stable"},
        {"Opera GX", true, "Opera Software\\Opera GX Stable"},
        {"Chromium", false, "Chromium\\User Data"},
    };
    return browsers;
}

ChromiumParse parseChromiumBookmarks(std::string_view json) {
    ChromiumParse out;
    if (json.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        out.error = "it is empty";
        return out;
    }
    // The reader only ever sets ok to false, so it has to start as true.
    out.ok = true;
    BookmarksReader reader(out, json.size());
    const bool parsed = Json::sax_parse(json.begin(), json.end(), &reader, nlohmann::json::input_format_t::json, true);
    // Input such as 5 or [] is valid JSON and raises no parse error, but it never opens a
    // top-level object.
    if (parsed && !reader.topObject()) {
        out.ok = false;
        out.error = "it is not a bookmarks file (it holds no JSON object)";
    }
    return out;
}

std::vector<LocalStateProfile> parseLocalState(std::string_view json) {
    std::vector<LocalStateProfile> profiles;
    // With exceptions switched off, bad JSON comes back as a discarded value, which the next line
    // turns into an empty list.
    const Json state = Json::parse(json.begin(), json.end(), nullptr, false);
    if (state.is_discarded() || !state.is_object()) return profiles;
    const auto profile = state.find("profile");
    if (profile == state.end() || !profile->is_object()) return profiles;
    const auto cache = profile->find("info_cache");
    if (cache == profile->end() || !cache->is_object()) return profiles;
    // The items come sorted by key, so "Profile 10" is listed before "Profile 2".
    for (const auto& [folder, info] : cache->items()) {
        if (!plainFolderName(folder)) continue;
        std::string name = folder;
        if (info.is_object()) {
            const auto n = info.find("name");
            if (n != info.end() && n->is_string() && !n->get_ref<const std::string&>().empty()) name = *n;
        }
        profiles.push_back({folder, std::move(name)});
    }
    return profiles;
}

std::vector<BrowserProfile> findChromiumProfiles(Folders& folders, SystemFolders& system) {
    std::vector<BrowserProfile> found;
    const std::string local = system.localAppDataFolder(), roaming = system.roamingAppDataFolder();
    for (const ChromiumBrowser& b : chromiumBrowsers()) {
        const std::string& base = b.roaming ? roaming : local;
        if (base.empty()) continue;
        const std::string userData = join(base, b.userData);
        if (!folders.exists(userData)) continue;
        std::vector<LocalStateProfile> named;
        if (auto state = folders.readFile(join(userData, "Local State"))) named = parseLocalState(*state);
        bool any = false;
        for (const LocalStateProfile& p : named) {
            const std::string folder = join(userData, p.folder);
            // The cache may name a profile whose folder does not exist; such an entry must not set
            // any, or the fallback below would be skipped.
            if (!folders.exists(folder)) continue;
            found.push_back({b.name, p.name, folder, p.folder == "Default"});
            any = true;
        }
        // Bookmarks lying directly in the user data folder are listed beside the named profiles,
        // and are marked as the default just when there are none. The "Default" subfolder is tried
        // only if nothing else was found, so it is not listed twice.
        if (folders.exists(join(userData, "Bookmarks"))) {
            found.push_back({b.name, "Default", userData, !any});
        } else if (!any && folders.exists(join(join(userData, "Default"), "Bookmarks"))) {
            found.push_back({b.name, "Default", join(userData, "Default"), true});
        }
    }
    return found;
}

BrowserReading readChromiumProfile(Folders& folders, const BrowserProfile& profile) {
    BrowserReading reading;
    for (const char* file : {"Bookmarks", "AccountBookmarks"}) {
        const std::string path = join(profile.folder, file);
        ChromiumParse parse;
        bool present = false;
        // A browser rewriting the file may leave it cut for a moment: one more reading.
        bool unreadable = false;
        // The second round runs only after text that did not parse. Each round replaces the whole
        // parse, so no links of a cut reading survive.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<std::string> text = folders.readFile(path);
            if (!text) {
                // Gone between two readings is as cut as a file can be; there and unreadable is a fault.
                unreadable = present || folders.exists(path);
                break;
            }
            present = true;
            parse = parseChromiumBookmarks(*text);
            if (parse.ok) break;
        }
        const std::string where = profile.browser + " (" + profile.name + "): \"" + path + "\"";
        if (unreadable) {
            reading.messages.push_back("The bookmarks of " + where + " could not be read: the file cannot be read.");
            continue;
        }
        // A file that was never there is no fault: it is passed over without a message.
        if (!present) continue;
        if (!parse.ok) {
            reading.messages.push_back("The bookmarks of " + where + " could not be read: " + parse.error + ".");
            continue;
        }
        if (parse.notText > 0) {
            reading.messages.push_back("In the bookmarks of " + where + ", " + std::to_string(parse.notText) +
                                       " names or addresses were not text: names were read as empty, links "
                                       "without an address passed over.");
        }
        for (ChromiumLink& l : parse.links) {
            // An address of "" is text, so the parser keeps the link without counting it; it is
            // dropped here.
            if (l.address.empty()) continue;
            ImportCandidate c;
            // The id equals the candidate's index and runs on across both files: after three
            // candidates from "Bookmarks", the first from "AccountBookmarks" gets 3. Dropped links
            // use up no id.
            c.id = reading.candidates.size();
            c.address = std::move(l.address);
            c.description = std::move(l.description);
            c.group = std::move(l.group);
            c.source = {profile.browser, profile.name};
            reading.candidates.push_back(std::move(c));
        }
    }
    return reading;
}

} // namespace ql
