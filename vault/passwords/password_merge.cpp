/*
 * Sorts the rows of a password file into fills, conflicts, new bookmarks and a count of those
 * already held, without changing the vault. planPasswordImport indexes the vault by addressKey,
 * then walks the rows once in file order. Two things carry over from row to row: the marks of
 * bookmarks already taken and the index of new rows planned so far, which repeatsNew searches. Two
 * small converters turn rows into bookmarks and back.
 */
#include "password_merge.h"

#include <platform/text.h>

#include <optional>
#include <unordered_map>
#include <utility>

namespace ql {
namespace {

// The address as matched: one trailing "/" dropped and letter case folded.
std::string addressKey(std::string_view address) {
    if (!address.empty() && address.back() == '/') address.remove_suffix(1);
    return portable_text::upperCased(address);
}

// True when the file had the same account of the same address, with the same password, earlier.
bool repeatsNew(const std::vector<PasswordRow>& planned, const std::unordered_multimap<std::string, std::size_t>& index,
                const PasswordRow& row) {
    const auto [first, last] = index.equal_range(addressKey(row.url));
    for (auto it = first; it != last; ++it) {
        const PasswordRow& earlier = planned[it->second];
        // The row's name plays no part, so a repeat under another name still counts.
        if (earlier.userName == row.userName && earlier.password == row.password) return true;
    }
    return false;
}

} // namespace

PasswordPlan planPasswordImport(const std::vector<Bookmark>& vault, const std::vector<PasswordRow>& rows) {
    std::unordered_multimap<std::string, std::size_t> byAddress;
    byAddress.reserve(vault.size());
    for (std::size_t i = 0; i < vault.size(); ++i) byAddress.emplace(addressKey(vault[i].site), i);
    std::vector<bool> taken(vault.size(), false);

    // The new bookmarks planned so far by address, so that a row the file repeats is not added twice.
    std::unordered_multimap<std::string, std::size_t> newByAddress;

    PasswordPlan plan;
    for (const PasswordRow& row : rows) {
        const auto [first, last] = byAddress.equal_range(addressKey(row.url));
        std::optional<std::size_t> sameUser, noUser;
        for (auto it = first; it != last; ++it) {
            const std::size_t i = it->second;
            // An earlier row has settled this bookmark, so it can match neither by user name nor
            // as one without a user name.
            if (taken[i]) continue;
            const Bookmark& b = vault[i];
            // The index promises no useful order among equal addresses; taking the lowest vault
            // position makes the choice independent of it.
            if (b.userName == row.userName && (!sameUser || i < *sameUser)) sameUser = i;
            if (b.userName.empty() && (!noUser || i < *noUser)) noUser = i;
        }
        if (sameUser) {
            const Bookmark& b = vault[*sameUser];
            taken[*sameUser] = true;
            if (b.password == row.password)
                ++plan.alreadyThere;
            else if (b.password.empty())
                plan.fills.push_back({*sameUser, row});
            else
                plan.conflicts.push_back({*sameUser, row});
        } else if (noUser) {
            taken[*noUser] = true;
            if (vault[*noUser].password.empty())
                plan.fills.push_back({*noUser, row});
            else
                plan.conflicts.push_back({*noUser, row});
        } else if (repeatsNew(plan.newBookmarks, newByAddress, row)) {
            ++plan.alreadyThere;
        } else {
            // The size before push_back is the position the row is about to get, so the index must
            // be written first.
            newByAddress.emplace(addressKey(row.url), plan.newBookmarks.size());
            plan.newBookmarks.push_back(row);
        }
    }
    return plan;
}

Bookmark bookmarkFromPasswordRow(const PasswordRow& row, const std::string& group) {
    return Bookmark{row.url, row.name.empty() ? row.url : row.name, row.userName, row.password, group};
}

PasswordRow passwordRowOf(const Bookmark& bookmark) {
    return PasswordRow{bookmark.description, bookmark.site, bookmark.userName, bookmark.password};
}

} // namespace ql
