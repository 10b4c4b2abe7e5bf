/*
 * Draws an InvoiceContent as A4 PDF bytes, with an optional round logo. Each section builder
 * measures its block with Column against the writer's own fonts and hands PageFlow a height and a
 * drawing closure. PageFlow gives each block its page and top, breaking pages as needed, and
 * splits nothing itself. Only once every block is queued does paint draw the pages, so each footer
 * can print "Pagina n di count". Coordinates are points inside the page's margins.
 */
#include "services/invoice/invoice_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Sizes and spaces in points: the writer runs at 72 dots per inch, so one unit is one point.
constexpr qreal margin = 40;
// Subtracted together with the footer's height from the page height to give the content's lowest
// y.
constexpr qreal footerGap = 16; // between the content and the footer's rule

namespace colour {
const QColor grey800(0x42, 0x42, 0x42);
const QColor grey700(0x61, 0x61, 0x61);
const QColor grey600(0x75, 0x75, 0x75);
const QColor grey300(0xE0, 0xE0, 0xE0);
const QColor grey100(0xF5, 0xF5, 0xF5);
const QColor grey50(0xFA, 0xFA, 0xFA);
const QColor darkBlue(0x0D, 0x47, 0xA1);
const QColor paleBlue(0xE3, 0xF2, 0xFD);
const QColor lightBlue(0x90, 0xCA, 0xF9);
const QColor slate(0x37, 0x47, 0x4F);
const QColor green(0x4C, 0xAF, 0x50);
} // namespace colour

// A face is bold, italic or neither; there is no bold italic.
enum class Face { regular, bold, italic };

QFont helvetica(qreal size, Face face = Face::regular) {
    // Helvetica itself where it is installed, else a sans with its metrics (fonts-liberation2 on Debian),
    // so the invoice breaks its lines alike on every machine.
    QFont font;
    font.setFamilies({u"Helvetica"_s, u"Liberation Sans"_s, u"Arimo"_s, u"Nimbus Sans"_s});
    font.setStyleHint(QFont::Helvetica);
    font.setPointSizeF(size);
    font.setBold(face == Face::bold);
    font.setItalic(face == Face::italic);
    return font;
}

// One paragraph of a column: its text, look and the space above it.
struct Text {
    QString text;
    QFont font;
    QColor colour = Qt::black;
    // Added to the column's height and skipped before the paragraph is drawn, first paragraph
    // included.
    qreal spaceBefore = 0;
};

// Lines of `text` broken to `width` (explicit line breaks kept).
QStringList wrapped(const QString& text, const QFont& font, qreal width, QPaintDevice* device) {
    QStringList lines;
    // Each explicit line break starts its own layout, so it always ends a line.
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        // A word longer than the width is broken inside the word instead of running past the
        // column.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Trimming drops the blank left at the end of a line broken at a space.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        // An empty paragraph still yields a line, so an empty text gives at least one.
        if (paragraph.isEmpty()) lines.append(QString());
    }
    return lines;
}

// A column of paragraphs in a fixed width, measured before it is drawn.
class Column {
public:
    // Lays out each paragraph at `width` and keeps its lines, line height and widest line; the
    // height sums spaceBefore and lines × line height. Paragraphs of 2 lines at 12 points and, 4
    // points below, 1 line at 14 give 24 + 4 + 14 = 42.
    Column(QList<Text> texts, qreal width, Qt::Alignment align, QPaintDevice* device)
        : m_width(width)
        , m_align(align) {
        for (Text& text : texts) {
            const QFontMetricsF metrics(text.font, device);
            // The width starts at 0 and is raised to the widest line below.
            Paragraph p{text, wrapped(text.text, text.font, width, device), metrics.height(), 0};
            for (const QString& line : p.lines)
                p.width = std::max(p.width, metrics.horizontalAdvance(line));
            m_height += text.spaceBefore + p.lineHeight * p.lines.size();
            m_paragraphs.append(p);
        }
    }
    qreal height() const { return m_height; }
    // The widest line, for columns that take only the room they need.
    qreal naturalWidth() const {
        qreal widest = 0;
        for (const Paragraph& p : m_paragraphs)
            widest = std::max(widest, p.width);
        return widest;
    }
    void draw(QPainter& painter, QPointF topLeft) const {
        qreal y = topLeft.y();
        for (const Paragraph& p : m_paragraphs) {
            y += p.text.spaceBefore;
            painter.setFont(p.text.font);
            painter.setPen(p.text.colour);
            for (const QString& line : p.lines) {
                // Each line gets a rectangle of the column's width and its paragraph's line
                // height, centred vertically in it.
                painter.drawText(QRectF(topLeft.x(), y, m_width, p.lineHeight),
                                 int(m_align | Qt::AlignVCenter), line);
                y += p.lineHeight;
            }
        }
    }

private:
    struct Paragraph {
        Text text;
        QStringList lines;
        qreal lineHeight;
        qreal width;
    };
    QList<Paragraph> m_paragraphs;
    qreal m_width;
    Qt::Alignment m_align;
    qreal m_height = 0;
};

using Draw = std::function<void(QPainter&, QPointF)>;

// Places blocks top to bottom and starts a new page when the next one does not fit; the pages are drawn
// once all are known, so that each footer can name the page count.
class PageFlow {
public:
    // Content may reach down to the page height less the footer and its gap; the flow starts with
    // one empty page.
    PageFlow(QSizeF page, qreal footerHeight)
        : m_page(page)
        , m_bottom(page.height() - footerHeight - footerGap) {
        m_pages.emplace_back();
    }
    qreal width() const { return m_page.width(); }
    qreal room() const { return m_bottom - m_y; }
    // The top is 0 only right after the start or a page break, as every block placed moves it
    // down.
    bool atTop() const { return m_y == 0; }

    void space(qreal height) {
        // Spacing is dropped at a page's top, so a new page starts without a gap, and is capped at
        // the bottom, so room() never goes below 0.
        if (!atTop()) m_y = std::min(m_y + height, m_bottom);
    }
    void breakPage() {
        m_pages.emplace_back();
        m_y = 0;
    }
    // A block taller than the room left goes to the next page (a block taller than a page is drawn as it
    // is: the only tall block, the description, is split by its caller).
    void place(qreal height, Draw draw) {
        // A block is kept at a page's top even when it is taller than the room, so placing never
        // makes empty pages.
        if (height > room() && !atTop()) breakPage();
        // Blocks keep their y within their page; x is always 0, the left of the margins.
        m_pages.back().push_back({m_y, std::move(draw)});
        m_y += height;
    }
    // Every page after the first starts with newPage; the footer runs after the page's blocks with
    // a 1-based page and the total.
    void paint(QPainter& painter, QPdfWriter& writer, const std::function<void(int, int)>& footer) {
        const int count = int(m_pages.size());
        for (int i = 0; i < count; ++i) {
            if (i > 0) writer.newPage();
            for (const auto& [y, draw] : m_pages.at(i))
                draw(painter, QPointF(0, y));
            footer(i + 1, count);
        }
    }

private:
    QSizeF m_page;
    qreal m_bottom;
    qreal m_y = 0;
    std::vector<std::vector<std::pair<qreal, Draw>>> m_pages;
};

void roundedBox(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill,
                const QColor& border = QColor()) {
    // save and restore leave the caller's pen, brush and hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    if (border.isValid()) {
        painter.setPen(QPen(border, 1));
        // With a border the rectangle is inset half a point, so the 1-point pen stays inside the
        // box.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, radius, radius);
    }
    painter.restore();
}

// The picture filling an 80-point circle, cropped to its centre.
void drawLogo(QPainter& painter, const QImage& logo, const QRectF& circle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    // Scaled to cover: a 200×100 logo in an 80-point circle becomes 160×80, centred, and the clip
    // hides 40 points on each side.
    const QSizeF cover = QSizeF(logo.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(circle.center().x() - cover.width() / 2, circle.center().y() - cover.height() / 2,
                        cover.width(), cover.height());
    painter.drawImage(target, logo);
    painter.restore();
}

void header(PageFlow& flow, const InvoiceContent& c, const QImage& logo, QPaintDevice* device) {
    constexpr qreal logoSize = 80;
    constexpr qreal boxPadX = 12, boxPadY = 6;

    // Right: the title over the date box, as wide as they need.
    const Column title({{c.title, helvetica(20, Face::bold), colour::slate}}, flow.width() / 2,
                       Qt::AlignRight, device);
    const qreal titleWidth = title.naturalWidth();
    const QList<Text> boxTexts{{c.dateLine, helvetica(12, Face::bold)},
                               {c.feeIdLine, helvetica(10), colour::grey700, 2}};
    const qreal boxTextWidth = Column(boxTexts, flow.width() / 2, Qt::AlignRight, device).naturalWidth();
    // The right part takes the wider of title and padded box text, plus one point of slack over
    // the measured advance.
    const qreal rightWidth = std::max(titleWidth, boxTextWidth + 2 * boxPadX) + 1;
    const Column boxColumn(boxTexts, boxTextWidth + 1, Qt::AlignRight, device);
    const Column titleColumn({{c.title, helvetica(20, Face::bold), colour::slate}}, rightWidth,
                             Qt::AlignRight, device);
    const qreal boxWidth = boxColumn.naturalWidth() + 1 + 2 * boxPadX;
    const qreal boxHeight = boxColumn.height() + 2 * boxPadY;
    // The title, an 8-point gap, then the date box.
    const qreal rightHeight = titleColumn.height() + 8 + boxHeight;

    // Left: the logo and the issuer's column, in what is left.
    const bool hasLogo = !logo.isNull();
    const qreal pageWidth = flow.width();
    // The issuer gets what the right part leaves, less a 16-point gap, and moves right past the
    // logo and 16 points when there is one.
    const qreal leftWidth = flow.width() - rightWidth - 16;
    const qreal textLeft = hasLogo ? logoSize + 16 : 0;
    QList<Text> issuer{{c.issuerName, helvetica(16, Face::bold), colour::darkBlue},
                       {c.issuerAddress, helvetica(10), colour::grey800, 4}};
    bool firstAfterAddress = true;
    auto addLine = [&](const QString& text) {
        // Only the first line after the address gets 2 points above it.
        issuer.append({text, helvetica(10), colour::grey800, firstAfterAddress ? 2.0 : 0.0});
        firstAfterAddress = false;
    };
    if (!c.issuerTaxLine.isEmpty()) addLine(c.issuerTaxLine);
    for (const QString& contact : c.issuerContacts)
        addLine(contact);
    if (!c.issuerDecreeLine.isEmpty())
        issuer.append({c.issuerDecreeLine, helvetica(9, Face::italic), colour::grey700, 4});
    // The column's width is at least 40, even when the right part leaves less.
    const Column issuerColumn(issuer, std::max<qreal>(leftWidth - textLeft, 40), Qt::AlignLeft, device);
    // Logo and issuer text are each centred vertically within the taller of the two.
    const qreal leftHeight = std::max(hasLogo ? logoSize : 0, issuerColumn.height());
    const qreal height = std::max(leftHeight, rightHeight);

    // The closure captures by value, as it runs at paint time after this function has returned.
    flow.place(height, [=](QPainter& painter, QPointF at) {
        if (hasLogo)
            drawLogo(painter, logo, QRectF(at.x(), at.y() + (leftHeight - logoSize) / 2, logoSize, logoSize));
        issuerColumn.draw(painter,
                          QPointF(at.x() + textLeft, at.y() + (leftHeight - issuerColumn.height()) / 2));

        const qreal right = at.x() + pageWidth;
        titleColumn.draw(painter, QPointF(right - rightWidth, at.y()));
        // The box is right-aligned to the page, 8 points under the title.
        const QRectF box(right - boxWidth, at.y() + titleColumn.height() + 8, boxWidth, boxHeight);
        roundedBox(painter, box, 6, colour::paleBlue);
        boxColumn.draw(painter,
                       QPointF(box.right() - boxPadX - boxColumn.naturalWidth() - 1, box.top() + boxPadY));
    });
}

void parties(PageFlow& flow, const InvoiceContent& c, QPaintDevice* device) {
    constexpr qreal pad = 16;
    // Two equal boxes side by side with a 16-point gap between them.
    const qreal boxWidth = (flow.width() - 16) / 2;
    const qreal inner = boxWidth - 2 * pad;

    QList<Text> recipient{{u"Intestato a:"_s, helvetica(10, Face::bold), colour::grey700},
                          {c.recipientName, helvetica(14, Face::bold), Qt::black, 8},
                          {c.recipientAddress, helvetica(11), Qt::black, 4},
                          {c.recipientTax, helvetica(11), Qt::black, 4}};
    for (const QString& contact : c.recipientContacts)
        recipient.append({contact, helvetica(11)});
    QList<Text> pupil{{u"Riferimento Alunno:"_s, helvetica(10, Face::bold), colour::grey700},
                      {c.pupilName, helvetica(14, Face::bold), Qt::black, 8}};
    if (!c.pupilAddress.isEmpty()) pupil.append({c.pupilAddress, helvetica(11), Qt::black, 4});
    pupil.append({c.pupilTaxLine, helvetica(11), Qt::black, 4});

    const Column left(recipient, inner, Qt::AlignLeft, device);
    const Column right(pupil, inner, Qt::AlignLeft, device);
    // Both boxes take the taller column's height plus padding above and below.
    const qreal height = std::max(left.height(), right.height()) + 2 * pad;
    flow.place(height, [=](QPainter& painter, QPointF at) {
        const QRectF first(at.x(), at.y(), boxWidth, height);
        const QRectF second(at.x() + boxWidth + 16, at.y(), boxWidth, height);
        roundedBox(painter, first, 8, colour::grey100, colour::grey300);
        roundedBox(painter, second, 8, colour::grey100, colour::grey300);
        left.draw(painter, first.topLeft() + QPointF(pad, pad));
        right.draw(painter, second.topLeft() + QPointF(pad, pad));
    });
}

// The table: its header row, then the description row, split between pages when it is that long.
void table(PageFlow& flow, const InvoiceContent& c, QPaintDevice* device) {
    constexpr qreal pad = 12;
    const qreal width = flow.width();
    // Three quarters of the width for the description, one quarter for the amount.
    const qreal firstWidth = width * 3 / 4;
    const qreal secondWidth = width - firstWidth;
    auto grid = [=](QPainter& painter, const QRectF& row) {
        painter.save();
        painter.setPen(QPen(colour::grey300, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(row);
        painter.drawLine(QPointF(row.left() + firstWidth, row.top()),
                         QPointF(row.left() + firstWidth, row.bottom()));
        painter.restore();
    };

    const QFont headFont = helvetica(12, Face::bold);
    const qreal headHeight = QFontMetricsF(headFont, device).height() + 2 * pad;
    flow.place(headHeight, [=](QPainter& painter, QPointF at) {
        const QRectF row(at.x(), at.y(), width, headHeight);
        painter.fillRect(row, colour::darkBlue);
        grid(painter, row);
        painter.setFont(headFont);
        painter.setPen(Qt::white);
        painter.drawText(row.adjusted(pad, 0, -secondWidth - pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         u"DESCRIZIONE"_s);
        painter.drawText(QRectF(row.left() + firstWidth + pad, row.top(), secondWidth - 2 * pad, headHeight),
                         Qt::AlignRight | Qt::AlignVCenter, u"IMPORTO"_s);
    });

    const QFont font = helvetica(12);
    const qreal lineHeight = QFontMetricsF(font, device).height();
    // The description is wrapped once, to the first column less its padding; the lines are then
    // shared out between pages.
    const QStringList lines = wrapped(c.description, font, firstWidth - 2 * pad, device);
    qsizetype next = 0;
    bool first = true;
    // The loop runs at least once, so an empty description still gets a row with the amount.
    while (next < lines.size() || first) {
        // Lines that fit in the room left: room 100, padding 12 and lines of 14 give (100 − 24) /
        // 14 = 5.
        qsizetype fits = qsizetype((flow.room() - 2 * pad) / lineHeight);
        // Below the page's top with no line fitting, a new page is started and the count redone.
        if (fits < 1 && !flow.atTop()) {
            flow.breakPage();
            continue;
        }
        // At least one line goes in each row, even at a page's top with too little room, and at
        // most the lines left; an empty description gets 1.
        fits = std::clamp<qsizetype>(fits, 1, std::max<qsizetype>(lines.size() - next, 1));
        const QStringList chunk = lines.mid(next, fits);
        // A row is never less than one line high, even with no text.
        const qreal height = std::max<qsizetype>(chunk.size(), 1) * lineHeight + 2 * pad;
        // Only the first row carries the amount.
        const bool withAmount = first;
        flow.place(height, [=](QPainter& painter, QPointF at) {
            const QRectF row(at.x(), at.y(), width, height);
            grid(painter, row);
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (qsizetype i = 0; i < chunk.size(); ++i)
                painter.drawText(QRectF(row.left() + pad, row.top() + pad + i * lineHeight,
                                        firstWidth - 2 * pad, lineHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, chunk.at(i));
            if (withAmount)
                painter.drawText(
                    QRectF(row.left() + firstWidth + pad, row.top() + pad, secondWidth - 2 * pad, lineHeight),
                    Qt::AlignRight | Qt::AlignVCenter, c.amount);
        });
        // For an empty description next becomes 1, which ends the loop.
        next += fits;
        first = false;
    }
}

void total(PageFlow& flow, const InvoiceContent& c, QPaintDevice* device) {
    const QFont labelFont = helvetica(14, Face::bold);
    const QFont amountFont = helvetica(16, Face::bold);
    const QFontMetricsF labelMetrics(labelFont, device);
    const QFontMetricsF amountMetrics(amountFont, device);
    const qreal labelWidth = labelMetrics.horizontalAdvance(u"TOTALE PAGATO:"_s) + 1;
    const qreal amountWidth = amountMetrics.horizontalAdvance(c.amount) + 1;
    const qreal lineHeight = std::max(labelMetrics.height(), amountMetrics.height());
    // 16 points of padding at either end and 32 between label and amount.
    const qreal boxWidth = 16 + labelWidth + 32 + amountWidth + 16;
    const qreal height = lineHeight + 2 * 12;
    const qreal pageWidth = flow.width();
    flow.place(height, [=](QPainter& painter, QPointF at) {
        const QRectF box(at.x() + pageWidth - boxWidth, at.y(), boxWidth, height);
        roundedBox(painter, box, 8, colour::paleBlue, colour::lightBlue);
        painter.setPen(colour::darkBlue);
        painter.setFont(labelFont);
        painter.drawText(QRectF(box.left() + 16, box.top() + 12, labelWidth, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, u"TOTALE PAGATO:"_s);
        painter.setFont(amountFont);
        painter.drawText(QRectF(box.right() - 16 - amountWidth, box.top() + 12, amountWidth, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, c.amount);
    });
}

void receiptNote(PageFlow& flow, QPaintDevice* device) {
    // The note sits right of a 4-point green rule, with 12 points of padding.
    constexpr qreal pad = 12, rule = 4;
    const Column note({{u"Il pagamento di questa retta risulta regolarmente accreditato e confermato dalla "
                        "Direzione. La presente ha validità di quietanza di pagamento."_s,
                        helvetica(10, Face::italic), colour::grey800}},
                      flow.width() - rule - 2 * pad, Qt::AlignLeft, device);
    const qreal height = note.height() + 2 * pad;
    const qreal width = flow.width();
    flow.place(height, [=](QPainter& painter, QPointF at) {
        const QRectF box(at.x(), at.y(), width, height);
        painter.fillRect(box, colour::grey50);
        painter.fillRect(QRectF(box.left(), box.top(), rule, height), colour::green);
        note.draw(painter, QPointF(box.left() + rule + pad, box.top() + pad));
    });
}

} // namespace

namespace invoice {

QByteArray renderPdf(const InvoiceContent& content, const QImage& logo) {
    QByteArray bytes;
    // The buffer writes straight into `bytes`.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in this block, so it is destroyed after the painter ends and before the
        // buffer is closed and the bytes returned.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one unit is one point, matching the sizes above.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(margin, margin, margin, margin), QPageLayout::Point));
        writer.setTitle(content.title);
        writer.setCreator(u"Pimbrook"_s);

        QPainter painter(&writer);
        // The page less its margins; the painter's origin is this area's top-left corner.
        const QRectF area = writer.pageLayout().paintRectPoints();
        const QFont footerFont = helvetica(8);
        const qreal footerLine = QFontMetricsF(footerFont, &writer).height();
        // A 1-point rule, 8 points of gap and one line of 8-point text.
        const qreal footerHeight = 1 + 8 + footerLine;

        PageFlow flow(area.size(), footerHeight);
        header(flow, content, logo, &writer);
        // Each gap is dropped when the previous block has just started a page.
        flow.space(40);
        parties(flow, content, &writer);
        flow.space(40);
        table(flow, content, &writer);
        flow.space(20);
        total(flow, content, &writer);
        flow.space(60);
        receiptNote(flow, &writer);

        // The footer sits at the bottom of the area; content stops footerGap above its rule.
        const qreal footerTop = area.height() - footerHeight;
        flow.paint(painter, writer, [&](int page, int count) {
            painter.setPen(QPen(colour::grey300, 1));
            painter.drawLine(QPointF(0, footerTop), QPointF(area.width(), footerTop));
            painter.setFont(footerFont);
            painter.setPen(colour::grey600);
            // The footer text starts 9 points below the rule: the rule's point plus the 8-point
            // gap.
            const QRectF line(0, footerTop + 1 + 8, area.width(), footerLine);
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                             u"Documento generato automaticamente da Pimbrook"_s);
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                             u"Pagina %1 di %2"_s.arg(page).arg(count));
        });
        // The painter is ended before the writer goes out of scope.
        painter.end();
    }
    buffer.close();
    return bytes;
}

} // namespace invoice
