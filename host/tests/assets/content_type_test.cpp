/*
 * Checks content_type_for, which types a request key by its file extension and, when the extension
 * is missing or not in its list, by the leading bytes of the body. The table shows extensions
 * matched without regard to case (".JS"), a known extension winning even when the bytes say
 * otherwise, and two fallbacks for bodies nothing recognises: text/plain for text or an empty body
 * and application/octet-stream for control bytes. A leading byte order mark and spaces before an
 * HTML doctype are still sniffed as HTML.
 */
#include <gtest/gtest.h>

#include "assets/content_type.hpp"

namespace {
using tapquarry::assets::content_type_for;

TEST(ContentType, FromExtensionElseFromBytes) {
    struct Case {
        const char* key;
        std::string body;
        const char* expected;
    };
    const Case cases[] = {
        {"/index.html", "", "text/html"},
        {"/assets/index-Bx12.JS", "", "text/javascript"},
        {"/assets/app.mjs", "", "text/javascript"},
        {"/assets/index.css", "", "text/css"},
        {"/manifest.json", "", "application/json"},
        {"/favicon.svg", "", "image/svg+xml"},
        {"/icons/icon-192.png", "", "image/png"},
        {"/images/bg.jpeg", "", "image/jpeg"},
        {"/images/bg.jpg", "", "image/jpeg"},
        {"/brand-kit-game/cover.webp", "", "image/webp"},
        {"/fonts/woff2/a.woff2", "", "font/woff2"},
        {"/audio/theme.ogg", "", "audio/ogg"},
        {"/quill-sdk/quill_sdk_bg.wasm", "", "application/wasm"},
        // The extension wins over the bytes.
        {"/data.json", "<!doctype html>", "application/json"},
        // No or unknown extension: sniffed.
        {"/a", std::string("\x89PNG\r\n\x1A\n", 8), "image/png"},
        {"/a", "\xFF\xD8\xFF\xE0", "image/jpeg"},
        {"/a", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
        {"/a", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
        {"/a", "wOF2", "font/woff2"},
        {"/a", "OggS", "audio/ogg"},
        {"/a", "\xEF\xBB\xBF  <!DOCTYPE HTML><html>", "text/html"},
        {"/a", "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"},
        {"/a", "<?xml version='1.0'?>\n<svg/>", "image/svg+xml"},
        {"/a.unknown", "#!/bin/sh\necho hi\n", "text/plain"},
        {"/.hidden", "text", "text/plain"},
        {"/a.d", std::string("\x01\x02\x03", 3), "application/octet-stream"},
        {"/a", "", "text/plain"},
    };
    // The key and the body are printed with each failure, since several cases share the key "/a".
    for (const Case& c : cases) EXPECT_EQ(content_type_for(c.key, c.body), c.expected) << c.key << " " << c.body;
}

}  // namespace
