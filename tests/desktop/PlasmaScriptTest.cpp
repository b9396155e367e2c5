/*
 * Tests the helpers that build the script sent to the desktop shell: jsonStringLiteral, which
 * quotes text as a JSON string, and plasmaWallpaperScript, which writes the picture's file URL
 * into each desktop's configuration. Each literal is checked against its expected text and also
 * parsed back with QJsonDocument, so an escape that JSON reads differently fails the test.
 */
#include "PlasmaBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace kelvanor {
namespace {

// Parses a literal back the way a JavaScript engine would read JSON.
std::string parsed(const std::string& literal)
{
    QJsonParseError error{};
    // The literal is wrapped in brackets because QJsonDocument parses only an array or object at
    // top level.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString("[" + literal + "]"), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << literal;
    return document.array().at(0).toString().toStdString();
}

TEST(JsonStringLiteral, EscapesWhatWouldEndOrBreakTheString)
{
    const struct {
        std::string text;
        std::string literal;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b", "\"a\\\"b\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab", "\"line\\u000abreak\\u0009tab\""},
        {"Grüße", "\"Grüße\""},
        {"x\xe2\x80\xa8y\xe2\x80\xa9z", "\"x\\u2028y\\u2029z\""},
        {"\");evil();(\"", "\"\\\");evil();(\\\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonStringLiteral(c.text), c.literal);
        // The round trip has to give back the exact input bytes, including the quote-breaking
        // case.
        EXPECT_EQ(parsed(c.literal), c.text);
    }
}

TEST(PlasmaWallpaperScript, NamesTheFileAsAnEncodedUrlForEveryDesktop)
{
    const std::string path = "/home/anna/Bilder \"Urlaub\" \\ Ärger/kelvanor-3.bmp";
    const std::string script = plasmaWallpaperScript(path);
    EXPECT_NE(script.find("desktops()"), std::string::npos);
    EXPECT_NE(script.find("d.wallpaperPlugin = \"org.kde.image\";"), std::string::npos);

    const std::string marker = "d.writeConfig(\"Image\", ";
    const std::size_t start = script.find(marker);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = script.find(");\n", start);
    // The argument of writeConfig("Image", ...) is cut out up to the first ");\n" after it.
    const std::string literal = script.substr(start + marker.size(), end - start - marker.size());
    // StrictMode rejects a URL with characters that should have been percent-encoded.
    const QUrl url(QString::fromStdString(parsed(literal)), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.toLocalFile().toStdString(), path);
    // The path contains spaces, so a space in the literal means it was not encoded.
    EXPECT_EQ(literal.find(' '), std::string::npos) << "spaces are percent-encoded";
}

} // namespace
} // namespace kelvanor
