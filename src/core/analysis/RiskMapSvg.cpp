/*
 * Builds the risk map as a standalone SVG text. RiskMapSvg lays out the cells with LayOutRiskMap
 * on an area whose height follows from the width, then walks them depth first with an explicit
 * stack so that each risk's group stays open until its subrisks' groups are written inside it.
 * AppendCell writes one cell's title, rectangle and labels, leaving its group open for that walk.
 * Escaped makes texts safe for XML, Number shortens coordinates, and Fitted cuts labels by an
 * estimated letter width. A legend row goes below the map, and WriteRiskMapSvg passes the bytes to
 * an atomic file write.
 */
#include "RiskMapSvg.h"

#include "model/Risk.h"
#include "profile/SaveFile.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qrv {

namespace {

constexpr double kFontSize = 12;
// Without the font's metrics, a text's width is estimated from an average letter of a sans font.
constexpr double kLetterWidth = kFontSize * 0.6;
// Room added below the map for the legend row; the layout area itself excludes it.
constexpr double kLegendHeight = 28;

QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&apos;");
            break;
        default:
            // XML allows no other control characters than tab and line breaks.
            if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                out += QChar(0xFFFD);
            else
                out += c;
        }
    }
    return out;
}

QString Number(double value)
{
    // Rounds to two decimals and then strips trailing zeros, so 12.50 gives "12.5" and 3.004 gives
    // "3"; a tiny negative such as -0.001 becomes "-0", which is returned as "0".
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

// The text cut to fit `width`, with an ellipsis when cut; empty when not even a letter fits.
QString Fitted(const QString& text, double width)
{
    // For example, a width of 40 allows floor(40 / 7.2) = 5 letters, so "Operations" becomes
    // "Oper" plus an ellipsis.
    const auto letters = qsizetype(std::floor(width / kLetterWidth));
    if (letters <= 0)
        return {};
    if (text.size() <= letters)
        return text;
    // With room for one letter, the result would be a lone ellipsis, so nothing is shown.
    if (letters < 2)
        return {};
    return text.left(letters - 1) + QChar(0x2026);
}

void AppendCell(QString& out, const RiskMapCell& cell, const QString& topName)
{
    const QRectF r = cell.rect;
    // The group is left open here; the caller closes it after the subrisks' groups have been
    // nested inside.
    out += QStringLiteral("<g class=\"risk\" data-value=\"%1\" data-share=\"%2\">")
               .arg(NumberToText(cell.value), QString::number(cell.share, 'g', 6));
    out += QStringLiteral("<title>") + Escaped(RiskMapDescription(*cell.risk, cell, topName)) +
           QStringLiteral("</title>");
    // Eliminated cells use the hatched pattern defined in the document's defs.
    const QString fill = cell.status == MapStatus::Eliminated ? QStringLiteral("url(#eliminated)")
                                                               : MapStatusFill(cell.status);
    // The top cell gets no stroke; every nested cell gets a white one-unit border that separates
    // it from its siblings.
    out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" stroke=\"#ffffff\" "
                          "stroke-width=\"%6\"/>")
               .arg(Number(r.x()), Number(r.y()), Number(r.width()), Number(r.height()), fill,
                    cell.depth == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    const QString name = cell.risk->Name();
    const QString value = NumberToText(cell.value) + u'%';
    const QString ink = MapStatusInk(cell.status);
    if (cell.branchShown) {
        // This equals RiskMapOptions' default headerHeight, which RiskMapSvg does not change, so
        // the strip covers the space the layout left above the subrisks.
        const double header = 16;
        out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                   .arg(Number(r.x()), Number(r.y()), Number(r.width()), Number(header),
                        MapStatusHeaderFill(cell.status));
        const QString label = Fitted(name + u' ' + value, r.width() - 6);
        if (!label.isEmpty())
            out += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"#ffffff\" font-weight=\"bold\">%3</text>")
                       .arg(Number(r.x() + 3), Number(r.y() + header - 4), Escaped(label));
    } else if (r.height() >= kFontSize + 4) {
        const QString label = Fitted(name, r.width() - 6);
        if (!label.isEmpty()) {
            out += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\">%4</text>")
                       .arg(Number(r.x() + 3), Number(r.y() + kFontSize + 2), ink, Escaped(label));
            // The value goes on a second line only when the rectangle is at least 32 tall and wide
            // enough for the value's estimated width.
            if (r.height() >= 2 * kFontSize + 8 && r.width() >= value.size() * kLetterWidth + 6)
                out += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\">%4</text>")
                           .arg(Number(r.x() + 3), Number(r.y() + 2 * kFontSize + 4), ink, value);
        }
    }
}

} // namespace

QByteArray RiskMapSvg(const Risk& top, const RiskMapSvgOptions& options)
{
    const double width = std::max(1.0, options.width);
    // A width of 1200 gives a map 800 high, and the SVG is then 828 high with the legend.
    const double height = RiskMapHeightFor(width);
    RiskMapOptions layout;
    layout.area = QRectF(0, 0, width, height);
    layout.levels = options.levels;
    layout.today = options.today;
    const std::vector<RiskMapCell> cells = LayOutRiskMap(top, layout);

    // Subrisks' groups nest inside their parent's, in display order of the drawing.
    std::vector<std::vector<qsizetype>> children(cells.size());
    // Parents come before their subrisks, so each parent index is below i; cell 0 is the top,
    // whose parent is -1, so the loop starts at 1.
    for (size_t i = 1; i < cells.size(); ++i)
        children[size_t(cells[i].parent)].push_back(qsizetype(i));

    const QString topName = top.Name();
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" font-family=\"Liberation Sans, Arial, Helvetica, sans-serif\" "
                          "font-size=\"%3\">\n")
               .arg(Number(width), Number(height + kLegendHeight), Number(kFontSize));
    out += QStringLiteral("<title>Risk map of ") + Escaped(top.FullName()) + QStringLiteral("</title>\n");
    out += QStringLiteral("<defs><pattern id=\"eliminated\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
                          "<rect width=\"8\" height=\"8\" fill=\"%1\"/><path d=\"M0,8 L8,0\" stroke=\"#888888\"/>"
                          "</pattern></defs>\n")
               .arg(MapStatusFill(MapStatus::Eliminated));
    out += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");

    struct Open {
        qsizetype cell;
        size_t next;
    };
    std::vector<Open> stack;
    if (!cells.empty()) {
        AppendCell(out, cells.front(), topName);
        stack.push_back({0, 0});
    }
    // Each entry holds a cell and the index of its next subrisk to write; the group is closed only
    // once all of its subrisks have been written.
    while (!stack.empty()) {
        Open& open = stack.back();
        const auto& kids = children[size_t(open.cell)];
        if (open.next < kids.size()) {
            const qsizetype child = kids[open.next++];
            out += u'\n';
            AppendCell(out, cells[size_t(child)], topName);
            stack.push_back({child, 0});
            continue;
        }
        // Closes the group that AppendCell opened for the cell on top of the stack.
        out += QStringLiteral("</g>");
        stack.pop_back();
    }
    out += u'\n';

    // The legend, under the map.
    double x = 4;
    const double y = height + 6;
    out += QStringLiteral("<g class=\"legend\">");
    for (int i = 0; i < MapStatusCount; ++i) {
        const auto status = MapStatus(i);
        const QString fill = status == MapStatus::Eliminated ? QStringLiteral("url(#eliminated)") : MapStatusFill(status);
        out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"16\" height=\"16\" fill=\"%3\" stroke=\"#555555\"/>"
                              "<text x=\"%4\" y=\"%5\">%6</text>")
                   .arg(Number(x), Number(y), fill, Number(x + 22), Number(y + 13), Escaped(MapStatusText(status)));
        // Advances past the swatch, the estimated width of the label and a gap; for example,
        // "Above tolerable" with 15 letters moves x by 22 + 108 + 24 = 154.
        x += 22 + MapStatusText(status).size() * kLetterWidth + 24;
    }
    out += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"#555555\">Area: share of the value of %3</text>")
               .arg(Number(x), Number(y + 13), Escaped(Fitted(topName, std::max(0.0, width - x - 200))));
    out += QStringLiteral("</g>\n</svg>\n");
    return out.toUtf8();
}

QString WriteRiskMapSvg(const QString& path, const Risk& top, const RiskMapSvgOptions& options)
{
    return WriteFileAtomically(path, RiskMapSvg(top, options));
}

} // namespace qrv
