// The wipe of secrets held in strings: every byte of the buffer zeroed before it goes back, the
// capacity beyond the text included, and a short text inside the string object itself.
#include <platform/secure_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ql {
namespace {

// Looks at each block as it is given back: whether every byte of it was zero.
struct Returned {
    std::size_t blocks = 0;
    std::size_t dirty = 0;
};

template <class T> struct InspectingAllocator {
    using value_type = T;
    Returned* returned;
    explicit InspectingAllocator(Returned* r) : returned(r) {}
    template <class U> InspectingAllocator(const InspectingAllocator<U>& other) : returned(other.returned) {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(p);
        ++returned->blocks;
        if (std::any_of(bytes, bytes + n * sizeof(T), [](unsigned char b) { return b != 0; })) ++returned->dirty;
        std::allocator<T>().deallocate(p, n);
    }
    friend bool operator==(const InspectingAllocator& a, const InspectingAllocator& b) {
        return a.returned == b.returned;
    }
};

using InspectedString = std::basic_string<char, std::char_traits<char>, InspectingAllocator<char>>;

bool objectHolds(const InspectedString& s, std::string_view secret) {
    std::string raw(sizeof s, '\0');
    std::memcpy(raw.data(), static_cast<const void*>(&s), sizeof s);
    return raw.find(secret) != std::string::npos;
}

TEST(SecureText, EveryByteOfTheBufferIsZeroBeforeItGoesBack) {
    struct Case {
        const char* name;
        const char* first;  // the text the buffer was made for
        const char* second; // assigned over it, in the same buffer
    };
    const Case cases[] = {
        {"a long text", "correct horse battery staple, forty bytes", nullptr},
        {"a shorter text over a longer one", "correct horse battery staple, forty bytes", "short"},
        {"a text grown in place", "0123456789abcdef0123", "0123456789abcdef0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Returned returned;
        {
            InspectedString s{InspectingAllocator<char>(&returned)};
            s.reserve(64); // one buffer for both texts
            s = c.first;
            if (c.second) s = c.second;
            const std::size_t blocksBefore = returned.blocks;
            ASSERT_EQ(blocksBefore, 0u) << "the test needs both texts in one buffer";
            wipeText(s);
            EXPECT_TRUE(s.empty());
            EXPECT_EQ(returned.blocks, blocksBefore + 1) << "the buffer goes back at once";
        }
        EXPECT_EQ(returned.dirty, 0u) << "a block given back held bytes of the texts";
    }
}

TEST(SecureText, AShortTextInsideTheObjectIsZeroedToo) {
    Returned returned;
    InspectedString s("pw-12", InspectingAllocator<char>(&returned));
    ASSERT_TRUE(objectHolds(s, "pw-12"));
    wipeText(s);
    EXPECT_FALSE(objectHolds(s, "pw-12"));
    EXPECT_FALSE(objectHolds(s, "w-12")) << "not only the first byte";
    EXPECT_TRUE(s.empty());
    s = "usable";
    EXPECT_EQ(s, "usable") << "the string works on after a wipe";
}

TEST(SecureText, EachTextOfAVectorAndTheVectorGo) {
    std::vector<std::string> texts{"a", std::string(100, 'x'), ""};
    wipeTexts(texts);
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(texts.capacity(), 0u);

    unsigned char bytes[] = {1, 2, 3, 4};
    wipeBytes(bytes, 3);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
    EXPECT_EQ(bytes[3], 4) << "no more than asked";
}

} // namespace
} // namespace ql
