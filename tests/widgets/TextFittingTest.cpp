/*
 * Tests the font-fitting helpers against measuredTextSize. bestFittingFontSize starts at the box's
 * shorter side and steps down by whole points. fitFontToBounds applies that size to a TextView.
 * shrinkFontToFit starts a view's font at 100 and takes smaller half-point sizes until the text
 * measures strictly smaller than a box, and it stops at minimumFittingFontSize. fitsIn and
 * baseFont give every test the same measurement and the same 12-pixel sans-serif starting font.
 */
#include "widgets/TextFitting.h"
#include "uikit/TextView.h"
#include "uikit/ViewStyle.h"

#include <cmath>
#include <QTest>

using namespace signet;

namespace {

// True when the text at that size fits both sides; it compares with <=, unlike shrinkFontToFit's
// strict comparison.
bool fitsIn(const QString& text, const QFont& font, qreal size, const QSizeF& box) {
    const QSizeF measured = measuredTextSize(text, fontWithSize(font, size));
    return measured.width() <= box.width() && measured.height() <= box.height();
}

QFont baseFont() {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    // Pixel size 12 is the size an empty view keeps in shrinkStopsAtTheFloor.
    font.setPixelSize(12);
    return font;
}

} // namespace

class TextFittingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bestFittingPicksTheLargestCandidate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("box");
        // Rows cover a height-bound case, a width-bound case, two lines, and a box with fractional
        // sides.
        QTest::newRow("short text, height bound") << QStringLiteral("SQRL") << QSizeF(300, 40);
        QTest::newRow("wide text, width bound")
            << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789") << QSizeF(300, 40);
        QTest::newRow("two lines") << QStringLiteral("first line\nsecond") << QSizeF(300, 80);
        QTest::newRow("fractional side")
            << QStringLiteral("wxyz wxyz wxyz wxyz wxyz wxyz") << QSizeF(300.5, 40.5);
    }
    void bestFittingPicksTheLargestCandidate() {
        QFETCH(QString, text);
        QFETCH(QSizeF, box);
        // The start is the shorter side; for 300 x 40 it is 40.
        const qreal start = qMin(box.width(), box.height());
        const qreal size = bestFittingFontSize(text, QRectF(QPointF(0, 0), box), baseFont());
        QVERIFY(size > 0);
        QVERIFY(size <= start);
        // Candidates step down by whole points from the start.
        QCOMPARE(start - size, std::floor(start - size));
        QVERIFY(fitsIn(text, baseFont(), size, box));
        // The check that one point more fails applies only when a smaller size was chosen; for 36
        // in a 300 x 40 box, 37 must not fit.
        if (size < start)
            QVERIFY(!fitsIn(text, baseFont(), size + 1, box));
    }

    void nothingFitsKeepsTheStartAndNeverZero() {
        const QString wide(400, QLatin1Char('W'));
        // When nothing fits, the start comes back unchanged, even a fractional 40.5, rather than
        // some smaller size.
        QCOMPARE(bestFittingFontSize(wide, QRectF(0, 0, 300, 40), baseFont()), 40.0);
        QCOMPARE(bestFittingFontSize(wide, QRectF(0, 0, 300.5, 40.5), baseFont()), 40.5);
        // A zero box gives minimumFittingFontSize instead of zero.
        QCOMPARE(bestFittingFontSize(QStringLiteral("x"), QRectF(0, 0, 0, 0), baseFont()),
                 minimumFittingFontSize);
    }

    void fitFontToBoundsSetsTheViewsFont() {
        TextView view;
        view.resize(300, 40);
        view.setTextFont(baseFont());
        view.setText(QStringLiteral("SQRL"));
        fitFontToBounds(view);
        QCOMPARE(fontSize(view.font()),
                 bestFittingFontSize(QStringLiteral("SQRL"), QRectF(0, 0, 300, 40), baseFont()));
        // The document's default font must follow the view's font, or the text would still draw at
        // the old size.
        QCOMPARE(view.document()->defaultFont(), view.font());

        TextView empty;
        empty.resize(300, 40);
        const QFont before = empty.font();
        fitFontToBounds(empty);
        // With no text, fitFontToBounds leaves the font as it was.
        QCOMPARE(empty.font(), before);
    }

    void shrinkComparesStrictly() {
        TextView view;
        view.setTextFont(baseFont());
        const QString text = QStringLiteral("shrink me");
        view.setText(text);
        // A box exactly as large as the text at 50 points refuses 50 (and any size that measures the
        // same) and takes the next smaller size that measures strictly less.
        const QSizeF at50 = measuredTextSize(text, fontWithSize(baseFont(), 50));
        shrinkFontToFit(view, at50);
        const qreal accepted = fontSize(view.font());
        QVERIFY(accepted < 50);
        // Candidates lie on half points, so doubling the accepted size gives a whole number.
        QCOMPARE(accepted * 2, std::floor(accepted * 2));
        const QSizeF atAccepted = measuredTextSize(text, view.font());
        QVERIFY(atAccepted.width() < at50.width() && atAccepted.height() < at50.height());
        const QSizeF atPrevious = measuredTextSize(text, fontWithSize(baseFont(), accepted + 0.5));
        // The half point above the accepted size fails the strict comparison, so the accepted size
        // is the largest one that passes.
        QVERIFY(!(atPrevious.width() < at50.width() && atPrevious.height() < at50.height()));
        // Slightly larger, and 50 is taken.
        shrinkFontToFit(view, at50 + QSizeF(0.01, 0.01));
        QCOMPARE(fontSize(view.font()), 50.0);
        // Ample room: the first candidate.
        shrinkFontToFit(view, QSizeF(5000, 5000));
        // 100 is the first candidate, taken when the box is ample.
        QCOMPARE(fontSize(view.font()), 100.0);
    }

    void shrinkStopsAtTheFloor() {
        TextView view;
        view.setTextFont(baseFont());
        view.setText(QStringLiteral("nothing fits"));
        shrinkFontToFit(view, QSizeF(0, 0));
        QCOMPARE(fontSize(view.font()), minimumFittingFontSize);

        TextView empty;
        empty.setTextFont(baseFont());
        shrinkFontToFit(empty, QSizeF(0, 0));
        // With no text, the font keeps its 12-pixel size instead of dropping to the floor.
        QCOMPARE(fontSize(empty.font()), 12.0);
    }
};

QTEST_MAIN(TextFittingTest)
#include "TextFittingTest.moc"
