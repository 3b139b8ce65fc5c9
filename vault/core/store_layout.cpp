#include "store_layout.h"

#include <string>
#include <vector>

namespace ql {

void forgetVault(Registry& registry, ForgetScope scope) {
    const std::string vault = kVaultKey;
    if (auto zov = registry.openKey(RootKey::CurrentUser, kZovKey, false)) zov->deleteValue(kLastGroupValue);
    if (scope == ForgetScope::Everything) {
        registry.deleteKey(RootKey::CurrentUser, vault);
        return;
    }
    // The verifier last: a failure before it leaves a vault that asks for the old password and whose
    // stored values are gone, never a vault with values and no verifier, which a first run sets aside.
    std::vector<std::string> subkeys;
    for (const char* sub : {kBookmarksSubkey, kGroupsSubkey, kCaptureSubkey, kInboxSubkey}) {
        subkeys.push_back(vault + "\\" + sub);
        subkeys.push_back(vault + "\\" + sub + kStagingSuffix);
    }
    subkeys.push_back(vault + "\\" + kRestoreStagingSubkey);
    // The keys set aside are numbered from 1 without a gap (the first number free is taken): the last
    // goes first, so that what a failure leaves is numbered without a gap too.
    int setAside = 0;
    while (registry.keyExists(RootKey::CurrentUser, vault + "\\" + kSetAsidePrefix + std::to_string(setAside + 1)))
        ++setAside;
    for (int n = setAside; n >= 1; --n) subkeys.push_back(vault + "\\" + kSetAsidePrefix + std::to_string(n));
    for (const std::string& sub : subkeys) registry.deleteKey(RootKey::CurrentUser, sub);
    if (auto key = registry.openKey(RootKey::CurrentUser, vault, false))
        for (const char* value : {kAppendPendingValue, kSaveCommittedValue, kPasswordNewValue, kPasswordValue})
            key->deleteValue(value);
}

bool hasStoredVerifier(Registry& registry) {
    auto vault = registry.openKey(RootKey::CurrentUser, kVaultKey, false);
    if (!vault) return false;
    return !vault->readString(kPasswordValue).value_or("").empty() ||
           !vault->readString(kPasswordNewValue).value_or("").empty();
}

} // namespace ql
