// GNOME's, Cinnamon's and MATE's real schemas, written into the private
// session's GSettings key file.

#include "Error.h"
#include "GSettingsBackend.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace kelvanor {
namespace {

const std::string kPath = "/home/anna/Bilder \"Urlaub\" Ärger/kelvanor #1.bmp";

struct SettingsUnref {
    void operator()(GSettings* settings) const { g_object_unref(settings); }
};

std::string readKey(const std::string& schema, const char* key)
{
    std::unique_ptr<GSettings, SettingsUnref> settings(g_settings_new(schema.c_str()));
    gchar* value = g_settings_get_string(settings.get(), key);
    std::string text = value;
    g_free(value);
    return text;
}

void writeKey(const std::string& schema, const char* key, const char* value)
{
    std::unique_ptr<GSettings, SettingsUnref> settings(g_settings_new(schema.c_str()));
    ASSERT_TRUE(g_settings_set_string(settings.get(), key, value));
    g_settings_sync();
}

std::string fileUri(const std::string& path)
{
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri;
    g_free(uri);
    return text;
}

std::string keyFile()
{
    std::ifstream file(std::string(std::getenv("XDG_CONFIG_HOME")) + "/glib-2.0/settings/keyfile");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(GSettingsBackend, WritesEachDesktopsKeysInItsOwnForm)
{
    const struct {
        GSettingsTarget target;
        std::vector<const char*> keys;
        std::string value;
    } cases[] = {
        {gnomeTarget(), {"picture-uri", "picture-uri-dark"}, fileUri(kPath)},
        {cinnamonTarget(), {"picture-uri"}, fileUri(kPath)},
        {mateTarget(), {"picture-filename"}, kPath},
    };
    for (const auto& c : cases) {
        if (!gsettingsSchemaInstalled(c.target.schema))
            GTEST_SKIP() << c.target.schema << " is not installed (scripts/install-deps.sh)";
        writeKey(c.target.schema, "picture-options", "centered");
        GSettingsBackend(c.target).apply(kPath);
        for (const char* key : c.keys)
            EXPECT_EQ(readKey(c.target.schema, key), c.value) << c.target.schema << " " << key;
        EXPECT_EQ(readKey(c.target.schema, "picture-options"), "centered") << "the user's style stays";
    }
    EXPECT_NE(fileUri(kPath).find("%20%22Urlaub%22%20%C3%84rger/kelvanor%20%231.bmp"), std::string::npos);
    EXPECT_NE(keyFile().find("[org/mate/desktop/background]"), std::string::npos) << "kept for the next logon";
}

TEST(GSettingsBackend, AStyleThatShowsNoPictureIsReplaced)
{
    for (const GSettingsTarget& target : {gnomeTarget(), cinnamonTarget()}) {
        if (!gsettingsSchemaInstalled(target.schema))
            GTEST_SKIP() << target.schema << " is not installed";
        writeKey(target.schema, "picture-options", "none");
        GSettingsBackend(target).apply(kPath);
        EXPECT_EQ(readKey(target.schema, "picture-options"), "zoom") << target.schema;
    }
}

TEST(GSettingsBackend, APictureOverSeveralMonitorsIsSpanned)
{
    for (const GSettingsTarget& target : {gnomeTarget(), cinnamonTarget(), mateTarget()}) {
        if (!gsettingsSchemaInstalled(target.schema))
            GTEST_SKIP() << target.schema << " is not installed";
        writeKey(target.schema, "picture-options", "zoom");
        GSettingsBackend(target).applySpanned(kPath);
        EXPECT_EQ(readKey(target.schema, "picture-options"), "spanned") << target.schema;
    }
}

TEST(GSettingsBackend, AMissingSchemaOrKeyIsAnErrorNotACrash)
{
    const struct {
        GSettingsTarget target;
        std::string reason;
    } cases[] = {
        {{"Test", "org.example.kelvanor.missing", {"picture-uri"}, false},
         "Das GSettings-Schema org.example.kelvanor.missing ist nicht installiert."},
        {{"Test", "org.gnome.desktop.background", {"no-such-key"}, false},
         "Dem GSettings-Schema org.gnome.desktop.background fehlt der Schlüssel no-such-key."},
    };
    for (const auto& c : cases) {
        try {
            GSettingsBackend(c.target).apply(kPath);
            ADD_FAILURE() << "no error for " << c.target.schema;
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), c.reason);
        }
    }
}

} // namespace
} // namespace kelvanor
