#include "aboutp.h"

#include "application.h"
#include "seam.h"

#include <QFont>
#include <QFrame>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

QPointer<TAboutBox> AboutBox;

QString TAboutBox::AuthorPage() { return QStringLiteral("http://quorvane.example/"); }

QPixmap TAboutBox::Banner() {
    // Rows of a save file in hex under a magnifying glass that holds the
    // one byte found.
    QPixmap pix(265, 145);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 145);
    sky.setColorAt(0, QColor(12, 28, 74));
    sky.setColorAt(1, QColor(40, 92, 150));
    p.fillRect(pix.rect(), sky);

    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(10);
    p.setFont(mono);
    unsigned seed = 0x5eedu;
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 11; ++col) {
            seed = seed * 1103515245u + 12345u;
            const int byte = int((seed >> 16) & 0xFF);
            p.setPen(QColor(120, 170, 230, 60 + row * 12));
            p.drawText(QPoint(8 + col * 23, 64 + row * 9),
                       QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
        }
    }
    // The glass.
    const QPointF centre(196, 92);
    p.setPen(QPen(QColor(230, 235, 245), 5));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(centre, 30, 30);
    p.setPen(QPen(QColor(170, 120, 60), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(22, 22), centre + QPointF(48, 48));
    QFont big(QStringLiteral("Courier New"));
    big.setPixelSize(22);
    big.setBold(true);
    p.setFont(big);
    p.setPen(QColor(255, 214, 64));
    p.drawText(QRectF(centre.x() - 30, centre.y() - 30, 60, 60), Qt::AlignCenter, QStringLiteral("7F"));
    p.end();
    return pix;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(298, 249);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 265, 145);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(Banner());

    const QPalette light = [] {
        QPalette pal;
        pal.setColor(QPalette::WindowText, Qt::white);
        return pal;
    }();
    ProductName = new QLabel(QStringLiteral("Quorvane ALPHA 0.1"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setGeometry(16, 16, 150, 13);
    ProductName->setPalette(light);
    Version = new QLabel(QStringLiteral("Wersja ALPHA 0.01"), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(16, 40, 95, 13);
    Version->setPalette(light);

    Label2 = new TClickLabel(AuthorPage(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(32, 184, 226, 20);
    QFont link(QStringLiteral("MS Sans Serif"));
    link.setPixelSize(16);
    link.setBold(true);
    link.setItalic(true);
    link.setUnderline(true);
    Label2->setFont(link);
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label2->setPalette(blue);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setToolTip(QStringLiteral("Strona WWW autora!"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 212, 75, 25);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Label2, &TClickLabel::Click, this, plat::Handler([this] { Label2Click(); }));
}

void TAboutBox::Label2Click() { plat::seam().ShellOpen(QStringLiteral("open"), AuthorPage()); }
