#include "WindowFonts.h"

#include <QFile>
#include <QFontDatabase>

#ifdef VEZORA_TAHOMA_STAND_IN
#include <hb-subset.h>
#endif

namespace {

const QString kFamily = QStringLiteral("Tahoma");
// What has the capital İ Wine's Tahoma draws badly and the pictures of control characters:
// GNU FreeFont on Linux, Segoe UI Symbol on Windows (Tahoma has the İ there).
#ifdef Q_OS_WIN
const QString kFallback = QStringLiteral("Segoe UI Symbol");
#else
const QString kFallback = QStringLiteral("FreeSans");
#endif

#ifdef VEZORA_TAHOMA_STAND_IN
constexpr hb_codepoint_t kCapitalDottedI = 0x130;

// The font file less one character, through HarfBuzz's subsetter; empty if that fails.
QByteArray withoutCharacter(const QByteArray &font, hb_codepoint_t character)
{
    hb_blob_t *blob = hb_blob_create(font.constData(), static_cast<unsigned>(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t *face = hb_face_create(blob, 0);
    QByteArray result;
    if (hb_subset_input_t *input = hb_subset_input_create_or_fail()) {
        hb_set_t *characters = hb_subset_input_unicode_set(input);
        hb_face_collect_unicodes(face, characters);
        hb_set_del(characters, character);
        // Keep every table and name as they are: only the one mapping goes.
        hb_subset_input_set_flags(
            input, HB_SUBSET_FLAGS_NAME_LEGACY | HB_SUBSET_FLAGS_NOTDEF_OUTLINE |
                       HB_SUBSET_FLAGS_GLYPH_NAMES | HB_SUBSET_FLAGS_NO_PRUNE_UNICODE_RANGES);
        hb_set_add_range(hb_subset_input_set(input, HB_SUBSET_SETS_NAME_ID), 0, 0xFFFF);
        hb_set_add_range(hb_subset_input_set(input, HB_SUBSET_SETS_NAME_LANG_ID), 0, 0xFFFF);
        if (hb_face_t *subset = hb_subset_or_fail(face, input)) {
            hb_blob_t *out = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char *data = hb_blob_get_data(out, &length);
            result = QByteArray(data, static_cast<qsizetype>(length));
            hb_blob_destroy(out);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return result;
}
#endif

} // namespace

void loadWindowFonts()
{
#ifdef VEZORA_TAHOMA_STAND_IN
    if (QFontDatabase::families().contains(kFamily))
        return;
    for (const char *path :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray original = file.readAll();
        const QByteArray trimmed = withoutCharacter(original, kCapitalDottedI);
        QFontDatabase::addApplicationFontFromData(trimmed.isEmpty() ? original : trimmed);
    }
#endif
}

QFont windowFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({kFamily, kFallback});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
