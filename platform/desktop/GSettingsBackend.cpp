/*
 * Writes a picture into the desktop's GSettings schema. apply and applySpanned both go through
 * show. show first checks that the schema and its first picture key exist, and only then opens the
 * settings, because GIO aborts on a missing schema or key. It then writes the path, or its file
 * URI, into each picture key the schema has, adjusts "picture-options", and flushes. Each failure
 * becomes a kelvanor::Error with a German message, and the unique_ptr deleters free every GLib
 * object on the way out.
 */
#include "GSettingsBackend.h"

#include "Error.h"

#include <gio/gio.h>

#include <memory>

namespace kelvanor {
namespace {

// Deleters that let unique_ptr release each GLib object with its matching free function, even when
// an Error is thrown halfway.
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct CharFree {
    void operator()(gchar* text) const { g_free(text); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using SettingsPtr = std::unique_ptr<GSettings, ObjectUnref>;
using TextPtr = std::unique_ptr<gchar, CharFree>;

// Searches the default source and, through TRUE, its parent sources too. Returns null when there
// is no default source or the id is unknown, where g_settings_new would abort instead.
SchemaPtr lookUpSchema(const std::string& id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    return SchemaPtr(g_settings_schema_source_lookup(source, id.c_str(), TRUE));
}

std::string fileUri(const std::string& path)
{
    // g_filename_to_uri fails for a relative path, for example. The text is copied into the
    // returned string before TextPtr frees it.
    TextPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri)
        throw Error("Der Pfad " + path + " lässt sich nicht als Adresse schreiben.");
    return uri.get();
}

void writeKey(GSettings* settings, const std::string& schema, const char* key, const std::string& value)
{
    // Fails, for instance, when the key is locked against writing.
    if (!g_settings_set_string(settings, key, value.c_str()))
        throw Error("Der Schlüssel " + std::string(key) + " von " + schema + " lässt sich nicht schreiben.");
}

} // namespace

GSettingsTarget gnomeTarget()
{
    // Without the dark key a desktop in the dark style shows nothing new.
    return {"GNOME", "org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, false};
}

GSettingsTarget cinnamonTarget()
{
    return {"Cinnamon", "org.cinnamon.desktop.background", {"picture-uri"}, false};
}

GSettingsTarget mateTarget()
{
    // MATE shows its fallback for a URI.
    return {"MATE", "org.mate.background", {"picture-filename"}, true};
}

GSettingsBackend::GSettingsBackend(GSettingsTarget target)
    : target_(std::move(target))
{
}

void GSettingsBackend::apply(const std::string& path)
{
    show(path, false);
}

void GSettingsBackend::applySpanned(const std::string& path)
{
    show(path, true);
}

void GSettingsBackend::show(const std::string& path, bool spanned)
{
    const SchemaPtr schema = lookUpSchema(target_.schema);
    if (!schema)
        throw Error("Das GSettings-Schema " + target_.schema + " ist nicht installiert.");
    // Only the first key is required; later ones such as GNOME's dark key are skipped where this
    // schema lacks them.
    if (!g_settings_schema_has_key(schema.get(), target_.pictureKeys.front().c_str()))
        throw Error("Dem GSettings-Schema " + target_.schema + " fehlt der Schlüssel " +
                    target_.pictureKeys.front() + ".");
    // Built from the schema object just checked, so GIO never looks the id up again and cannot
    // abort.
    const SettingsPtr settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    const std::string value = target_.plainPath ? path : fileUri(path);

    for (const std::string& key : target_.pictureKeys) {
        if (g_settings_schema_has_key(schema.get(), key.c_str()))
            writeKey(settings.get(), target_.schema, key.c_str(), value);
    }
    // The user's style stays, except "none", which would show no picture at all.
    if (g_settings_schema_has_key(schema.get(), "picture-options")) {
        // The current style is read first and may be null, so it is checked before comparing.
        TextPtr options(g_settings_get_string(settings.get(), "picture-options"));
        if (spanned)
            writeKey(settings.get(), target_.schema, "picture-options", "spanned");
        else if (options && std::string(options.get()) == "none")
            writeKey(settings.get(), target_.schema, "picture-options", "zoom");
    }
    // Pushes the pending writes out now, so the desktop sees them even if this process ends soon
    // after.
    g_settings_sync();
}

bool gsettingsSchemaInstalled(const std::string& schema)
{
    return lookUpSchema(schema) != nullptr;
}

} // namespace kelvanor
