/*
 * Gives QML localized strings and fonts sized in pixels. Sizes round to the nearest pixel with a
 * floor of 1, except resized, which rounds down.
 */
#include "TextsFacade.h"

#include "models/DotMatrixFont.h"
#include "models/LocalizedText.h"

#include <QFontDatabase>
#include <cmath>

QString TextsFacade::text(const QString& key, const QString& languageRaw)
{
    return localizedText(key, languageRaw);
}

QFont TextsFacade::dotMatrix(double size)
{
    QFont font = dotMatrixFont(size);
    // lround makes 12.5 give 13, and 0.4 gives 1 because of the lower bound.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

QFont TextsFacade::system(double size, int weight)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont TextsFacade::emoji(double size)
{
    QFont font = system(size);
    // The emoji family is tried first, with the default family as the fallback for other glyphs.
    font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
    return font;
}

QFont TextsFacade::monospaced(double size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

QFont TextsFacade::resized(const QFont& font, double size)
{
    QFont copy = font;
    // floor instead of lround, so 12.9 gives 12, and anything below 2 gives 1.
    copy.setPixelSize(std::max(1, int(std::floor(size))));
    return copy;
}
