// Absolute URIs: what parses, the normal form, and file addresses from local paths.
#include <gtest/gtest.h>

#include <string>

#include "engine/web/Uri.h"

namespace {

using engine::Uri;

TEST(Uri, NormalisesAbsoluteAddresses) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://Example.COM/a/./b/../c?x=1#f", "http://example.com/a/c?x=1#f"},
        {"HTTPS://h", "https://h/"},
        {"  http://h/a b  ", "http://h/a%20b"},
        {"http://h/\xc3\xa4?q=\xc3\xa4", "http://h/%C3%A4?q=%C3%A4"},
        {"http://h/a%20b%zz", "http://h/a%20b%25zz"},
        {"http://h/a\\b|c{d}", "http://h/a%5Cb%7Cc%7Bd%7D"},
        {"http://User@Host:8080/P", "http://User@host:8080/P"},
        {"http://[::1]:80/x", "http://[::1]:80/x"},
        {"http://h/../../x", "http://h/x"},
        {"file:///tmp/a.png", "file:///tmp/a.png"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        // Escapes in the host keep their hex digits while the letters around them go to lower case.
        {"http://H\xc3\xa4.EXAMPLE/", "http://h%C3%A4.example/"},
        // A path without authority that would start with "//" keeps a "/." before it.
        {"a:/..//./b", "a:/.//b"},
    };
    for (const auto& c : cases) {
        std::string out, error;
        ASSERT_TRUE(Uri::TryParseAbsolute(c.in, out, error)) << c.in << ": " << error;
        EXPECT_EQ(out, c.out) << c.in;
        // The normal form is its own normal form.
        std::string again;
        ASSERT_TRUE(Uri::TryParseAbsolute(out, again, error)) << out;
        EXPECT_EQ(again, out);
    }
}

TEST(Uri, RefusesWhatIsNotAbsolute) {
    for (const char* in : {"", "   ", "relative/path", "/abs/path", "://x", "1http://h/", "ht tp://h/", "http://",
                           "http:/nohost", "https:///path", "?q", "#f"}) {
        std::string out = "unchanged", error;
        EXPECT_FALSE(Uri::TryParseAbsolute(in, out, error)) << in;
        EXPECT_EQ(out, "unchanged") << in;
        EXPECT_NE(error.find("Invalid URI"), std::string::npos) << in;
    }
}

TEST(Uri, FileAddressesEscapeThePath) {
    EXPECT_EQ(Uri::FromFilePath("/data/a b/ä#1.png"), "file:///data/a%20b/%C3%A4%231.png");
    EXPECT_EQ(Uri::FromFilePath("relative.png"), "file:///relative.png");
}

}  // namespace
