/*
 * Builds the 45 stock shell icons as 32 x 32 ARGB images, looked up by shell index in a fixed
 * table. Each table entry pairs a drawing shape, a space-separated list of icon-theme names and a
 * fill colour. StockShellIcon first asks ThemeIcon for the names, which searches the desktop's
 * current theme and then a short list of common themes installed on the machine. It then scales or
 * centres the result to 32 x 32. When no theme has any of the names, Drawn paints the entry's
 * shape with QPainter instead. WriteStockShellLibrary renders every index in order, flattens each
 * image to row-major ARGB pixels and saves the library built from them under the registry store's
 * lock.
 */
#include "stockicons.h"

#include "files.h"
#include "iconlibrarywriter.h"
#include "logging.h"
#include "registry.h"

#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace plat {

namespace {

// The outline Drawn paints when no theme icon is found; several table entries share one shape and
// differ only in colour.
enum class Shape {
    Document,
    Program,
    Folder,
    OpenFolder,
    Floppy,
    Drive,
    Disc,
    Network,
    Computer,
    Printer,
    Trash,
    Gear,
    Search,
    Help,
    Power,
    Arrow,
    Star,
    Desktop
};

// One entry of the table, indexed by shell index: what to look for in icon themes, and what to
// paint if none has it.
struct StockIcon {
    Shape shape;
    const char* themeNames; // freedesktop names, tried in order, separated by spaces
    // ARGB with alpha in the top byte; Drawn uses it as the brush, and for Search and Power it
    // also sets the pen colour.
    QRgb colour;
};

// By shell index.
const StockIcon kStock[StockShellIconCount] = {
    /* 0 unknown file */ {Shape::Document, "unknown text-x-generic", 0xFFFFFFFF},
    /* 1 document */ {Shape::Document, "x-office-document text-x-generic", 0xFFE8F0FF},
    /* 2 DOS program */ {Shape::Program, "application-x-executable utilities-terminal", 0xFF202020},
    /* 3 folder */ {Shape::Folder, "folder", 0xFFF0C040},
    /* 4 open folder */ {Shape::OpenFolder, "folder-open folder", 0xFFF0C040},
    /* 5 floppy 5.25 */ {Shape::Floppy, "media-floppy", 0xFF404040},
    /* 6 floppy 3.5 */ {Shape::Floppy, "media-floppy", 0xFF3050A0},
    /* 7 removable */ {Shape::Drive, "drive-removable-media media-removable", 0xFF909090},
    /* 8 hard disk */ {Shape::Drive, "drive-harddisk", 0xFFB0B0B0},
    /* 9 network drive */ {Shape::Drive, "folder-remote network-server", 0xFF60A060},
    /* 10 offline drive */ {Shape::Drive, "network-offline", 0xFF806060},
    /* 11 CD-ROM */ {Shape::Disc, "drive-optical media-optical", 0xFFC0C0E0},
    /* 12 RAM disk */ {Shape::Drive, "media-flash drive-removable-media", 0xFF40A0A0},
    /* 13 entire network */ {Shape::Network, "network-workgroup network-server", 0xFF4080C0},
    /* 14 */ {Shape::Network, "network-wired", 0xFF4080C0},
    /* 15 my computer */ {Shape::Computer, "computer", 0xFFC0C0C0},
    /* 16 printer */ {Shape::Printer, "printer", 0xFFD0D0D0},
    /* 17 network neighbourhood */ {Shape::Network, "network-workgroup", 0xFF4080C0},
    /* 18 workgroup */ {Shape::Network, "network-workgroup", 0xFF3070B0},
    /* 19 programs */ {Shape::Program, "applications-other applications-system", 0xFF4060C0},
    /* 20 documents */ {Shape::OpenFolder, "folder-documents x-office-document", 0xFFF0C040},
    /* 21 settings */ {Shape::Gear, "preferences-system preferences-desktop", 0xFF808080},
    /* 22 find */ {Shape::Search, "system-search edit-find", 0xFF6080C0},
    /* 23 help */ {Shape::Help, "help-browser help-contents", 0xFF3060D0},
    /* 24 run */ {Shape::Program, "system-run application-x-executable", 0xFF40A040},
    /* 25 suspend */ {Shape::Power, "system-suspend", 0xFF4040A0},
    /* 26 */ {Shape::Program, "application-x-executable", 0xFF606060},
    /* 27 shut down */ {Shape::Power, "system-shutdown", 0xFFC03030},
    /* 28 sharing */ {Shape::Arrow, "emblem-shared folder-publicshare", 0xFF3080C0},
    /* 29 shortcut */ {Shape::Arrow, "emblem-symbolic-link", 0xFF000000},
    /* 30 */ {Shape::Program, "application-x-executable", 0xFF606060},
    /* 31 recycle bin, empty */ {Shape::Trash, "user-trash", 0xFFA0A0A0},
    /* 32 recycle bin, full */ {Shape::Trash, "user-trash-full user-trash", 0xFF80A080},
    /* 33 dial-up networking */ {Shape::Network, "network-wired modem", 0xFF806040},
    /* 34 desktop */ {Shape::Desktop, "user-desktop", 0xFF3070C0},
    /* 35 control panel */ {Shape::Gear, "preferences-system preferences-other", 0xFF608060},
    /* 36 program group */ {Shape::Folder, "applications-other folder", 0xFF8080C0},
    /* 37 printers folder */ {Shape::Printer, "printer", 0xFFC0C0C0},
    /* 38 */ {Shape::Document, "text-x-generic", 0xFFFFFFFF},
    /* 39 */ {Shape::Document, "text-x-generic", 0xFFFFFFFF},
    /* 40 audio CD */ {Shape::Disc, "media-optical-audio media-optical", 0xFFE0C0C0},
    /* 41 */ {Shape::Document, "text-x-generic", 0xFFFFFFFF},
    /* 42 */ {Shape::Document, "text-x-generic", 0xFFFFFFFF},
    /* 43 favourites */ {Shape::Star, "user-bookmarks starred emblem-favorite", 0xFFF0C000},
    /* 44 log off */ {Shape::Power, "system-log-out", 0xFF30A030},
};

// The desktop's theme, or when none is set one of the common themes found
// on the machine.
QIcon ThemeIcon(const char* names) {
    // Names are split on spaces with empty pieces dropped, so doubled spaces are harmless; list
    // order is preference order, and the first name that resolves wins.
    const QStringList list = QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& n : list) {
        // The first pass uses whatever theme is already set; its result is returned as it stands,
        // without being fixed to a pixmap.
        const QIcon icon = QIcon::fromTheme(n);
        if (!icon.isNull()) return icon;
    }
    // The theme name is process-wide, so it is saved here and put back on every exit path below.
    const QString before = QIcon::themeName();
    QIcon found;
    // Fallback themes are tried in this fixed order. A theme counts as installed when a directory
    // of its name exists under any of Qt's theme search paths.
    for (const char* theme : {"Adwaita", "breeze", "Papirus", "oxygen", "Tango", "gnome"}) {
        bool installed = false;
        // The loop does not stop at the first match: it only records whether any search path has
        // the directory.
        for (const QString& dir : QIcon::themeSearchPaths())
            if (QDir(dir + QLatin1Char('/') + QLatin1String(theme)).exists()) installed = true;
        if (!installed) continue;
        // The fallback theme is made current so that QIcon::fromTheme resolves the names against
        // it.
        QIcon::setThemeName(QLatin1String(theme));
        for (const QString& n : list) {
            const QIcon icon = QIcon::fromTheme(n);
            if (!icon.isNull()) {
                found = icon;
                break;
            }
        }
        // The pixmap is taken while the theme is in force.
        if (!found.isNull()) {
            // The returned icon wraps only this 32 x 32 pixmap, so it no longer depends on the
            // theme name that is restored on the next line.
            const QPixmap pm = found.pixmap(QSize(32, 32));
            QIcon::setThemeName(before);
            // A null pixmap gives a null icon, which makes StockShellIcon fall back to Drawn.
            return pm.isNull() ? QIcon() : QIcon(pm);
        }
    }
    // No installed fallback theme had any of the names: the previous theme is restored and a null
    // icon tells the caller to draw.
    QIcon::setThemeName(before);
    return {};
}

// Paints the entry's shape on a transparent 32 x 32 canvas, with a 1.2 px black antialiased
// outline and the entry's colour as brush. Coordinates are pixels from the top-left corner. Some
// cases switch the brush for inner details, and a few switch back to the fill colour for later
// parts.
QImage Drawn(const StockIcon& s) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = QColor::fromRgba(s.colour);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(fill);
    // Every Shape has a case and there is no default: a shape without a case would yield a fully
    // transparent image.
    switch (s.shape) {
    case Shape::Document: {
        QPainterPath d;
        // A page whose top-right corner is cut diagonally from (20,2) to (26,8).
        d.moveTo(7, 2);
        d.lineTo(20, 2);
        d.lineTo(26, 8);
        d.lineTo(26, 30);
        d.lineTo(7, 30);
        d.closeSubpath();
        p.drawPath(d);
        // Text rules at y = 12, 16, 20 and 24: four lines.
        for (int y = 12; y <= 24; y += 4) p.drawLine(10, y, 23, y);
        break;
    }
    case Shape::Program:
        // A window with a white title band 5 px tall drawn over the top of the body.
        p.drawRect(3, 5, 26, 22);
        p.setBrush(Qt::white);
        p.drawRect(3, 5, 26, 5);
        break;
    case Shape::Folder:
    case Shape::OpenFolder: {
        QPainterPath f;
        f.moveTo(2, 8);
        f.lineTo(12, 8);
        f.lineTo(14, 11);
        f.lineTo(29, 11);
        f.lineTo(29, 27);
        f.lineTo(2, 27);
        f.closeSubpath();
        p.drawPath(f);
        // The lid is drawn over the lower part of the folder, 20 % lighter (lighter(120)), so it
        // reads as opened towards the viewer.
        if (s.shape == Shape::OpenFolder) {
            QPainterPath lid;
            lid.moveTo(6, 15);
            lid.lineTo(31, 15);
            lid.lineTo(27, 27);
            lid.lineTo(2, 27);
            lid.closeSubpath();
            p.setBrush(fill.lighter(120));
            p.drawPath(lid);
        }
        break;
    }
    case Shape::Floppy:
        // Body in the fill colour, with a white shutter at the top and a white label at the
        // bottom.
        p.drawRect(5, 4, 22, 24);
        p.setBrush(Qt::white);
        p.drawRect(9, 4, 14, 8);
        p.drawRect(9, 18, 14, 10);
        break;
    case Shape::Drive:
        // A rounded bar with a small green light near its right end.
        p.drawRoundedRect(3, 11, 26, 12, 2, 2);
        p.setBrush(Qt::green);
        p.drawEllipse(23, 15, 3, 3);
        break;
    case Shape::Disc:
        // A disc with a white hub 6 px across at the centre.
        p.drawEllipse(3, 3, 26, 26);
        p.setBrush(Qt::white);
        p.drawEllipse(13, 13, 6, 6);
        break;
    case Shape::Network:
        // Two boxes at the top, each with a line down to y 19. A cross line joins them, and a stub
        // leads down to a third box at the bottom.
        p.drawRect(3, 4, 12, 9);
        p.drawRect(17, 4, 12, 9);
        p.drawLine(9, 13, 9, 19);
        p.drawLine(23, 13, 23, 19);
        p.drawLine(9, 19, 23, 19);
        p.drawLine(16, 19, 16, 22);
        p.drawRect(10, 22, 12, 8);
        break;
    case Shape::Computer:
        p.drawRect(4, 3, 24, 18);
        // The screen face is a fixed blue; the brush goes back to the fill colour for the base
        // below.
        p.setBrush(QColor(0, 96, 160));
        p.drawRect(7, 6, 18, 12);
        p.setBrush(fill);
        p.drawRect(2, 24, 28, 6);
        break;
    case Shape::Printer:
        // White paper above, body in the fill colour, then a white output sheet overlapping the
        // lower edge of the body.
        p.setBrush(Qt::white);
        p.drawRect(9, 3, 14, 10);
        p.setBrush(fill);
        p.drawRect(3, 12, 26, 12);
        p.setBrush(Qt::white);
        p.drawRect(8, 21, 16, 8);
        break;
    case Shape::Trash:
        p.drawRect(7, 9, 18, 21);
        p.drawRect(5, 5, 22, 4);
        // Ribs at x = 11, 16 and 21.
        for (int x = 11; x <= 21; x += 5) p.drawLine(x, 12, x, 27);
        break;
    case Shape::Gear:
        p.drawEllipse(6, 6, 20, 20);
        p.setBrush(Qt::white);
        p.drawEllipse(12, 12, 8, 8);
        break;
    case Shape::Search:
        // The lens has a fixed light blue fill and keeps the black outline. The pen changes only
        // afterwards, so the 4 px handle takes a darker shade of the fill.
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(4, 4, 16, 16);
        p.setPen(QPen(fill.darker(), 4));
        p.drawLine(18, 18, 28, 28);
        break;
    case Shape::Help:
        p.drawEllipse(3, 3, 26, 26);
        // A white bold "?" centred in the filled circle.
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Sans"), 16, QFont::Bold));
        p.drawText(QRect(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case Shape::Power:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fill, 4));
        // Qt angles are in sixteenths of a degree. The arc starts at 120 degrees and runs 300
        // degrees counter-clockwise to 60 degrees, leaving a 60-degree gap at the top where the
        // vertical stroke from y 3 to 15 sits.
        p.drawArc(QRect(5, 6, 22, 22), 120 * 16, 300 * 16);
        p.drawLine(16, 3, 16, 15);
        break;
    case Shape::Arrow: {
        // Only the lower-left 12 x 12 corner is painted: a white square with an arrow in the fill
        // colour, and the rest stays transparent.
        p.setBrush(Qt::white);
        p.drawRect(2, 18, 12, 12);
        QPainterPath a;
        a.moveTo(5, 27);
        a.lineTo(10, 21);
        a.lineTo(8, 20);
        a.lineTo(12, 19);
        a.lineTo(12, 23);
        a.lineTo(11, 22);
        a.lineTo(6, 28);
        a.closeSubpath();
        p.setBrush(fill);
        p.drawPath(a);
        break;
    }
    case Shape::Star: {
        QPainterPath st;
        for (int i = 0; i < 10; ++i) {
            // Ten points at 36-degree steps alternate between radius 14 (even i) and radius 6 (odd
            // i) around (16,17). Starting at -90 degrees puts i = 0 straight up at (16,3).
            const double r = i % 2 ? 6 : 14, a = 3.14159265 / 5 * i - 3.14159265 / 2;
            const QPointF pt(16 + r * std::cos(a), 17 + r * std::sin(a));
            if (i == 0) st.moveTo(pt);
            else st.lineTo(pt);
        }
        st.closeSubpath();
        p.drawPath(st);
        break;
    }
    case Shape::Desktop:
        // A screen with a green strip along its bottom edge and a grey stand below.
        p.drawRect(2, 4, 28, 20);
        p.setBrush(QColor(60, 160, 60));
        p.drawRect(2, 18, 28, 6);
        p.setBrush(Qt::gray);
        p.drawRect(10, 26, 12, 3);
        break;
    }
    return img;
}

} // namespace

// Any index outside 0 to StockShellIconCount-1 gives a null image.
QImage StockShellIcon(int index) {
    if (index < 0 || index >= StockShellIconCount) return {};
    const StockIcon& s = kStock[index];
    const QIcon theme = ThemeIcon(s.themeNames);
    if (!theme.isNull()) {
        // The theme may lack a 32 x 32 size, so the pixmap it gives can be another size; it is
        // normalised below.
        const QPixmap pm = theme.pixmap(QSize(32, 32));
        if (!pm.isNull()) {
            QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
            // The aspect ratio is kept: a 48 x 24 image becomes 32 x 16, which fails the square
            // check and is centred below at offset (0,8).
            if (img.size() != QSize(32, 32)) img = img.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (img.size() == QSize(32, 32)) return img;
            QImage framed(32, 32, QImage::Format_ARGB32);
            framed.fill(Qt::transparent);
            // The temporary painter ends with this statement, so painting is finished before
            // framed is returned.
            QPainter(&framed).drawImage((32 - img.width()) / 2, (32 - img.height()) / 2, img);
            return framed;
        }
    }
    // No usable theme image: the shape from the table is painted.
    return Drawn(s);
}

// Renders every index from 0 upward, so the library's order matches the shell indexes.
bool WriteStockShellLibrary(const QString& path) {
    std::vector<IconImage> icons;
    for (int i = 0; i < StockShellIconCount; ++i) {
        const QImage img = StockShellIcon(i);
        IconImage out;
        out.width = img.width();
        out.height = img.height();
        // Rows are copied one by one with img.width() pixels each, so any scan-line padding never
        // reaches the output. Pixels go in row-major order from the top, one QRgb (0xAARRGGBB)
        // each.
        for (int y = 0; y < img.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            out.argb.insert(out.argb.end(), line, line + img.width());
        }
        icons.push_back(std::move(out));
    }
    // Only exceptions derived from std::exception are caught; they are logged and reported as
    // false.
    try {
        // Under the store's lock, as every writer in the store's folders:
        // the leftover sweep never takes a temporary file being written.
        RegistryStore::SaveUnderLock(path, BuildIconLibrary(icons));
        return true;
    } catch (const std::exception& e) {
        qCDebug(lcIcons) << "stock icon library not written:" << e.what();
        return false;
    }
}

} // namespace plat
