#pragma once

#include "ViewerTest.h"

#include "ImageFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <memory>

// An image frame of 800 x 600 pixels on its own, with the helpers that drive it by object name.
class ImageFrameTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        frame = std::make_unique<viewer::TImageFrameFrm>();
        frame->resize(800, 600);
    }

    // Three G4 pages of 200 x 300 pixels at 300 dpi.
    QString threePages()
    {
        const QString path = filePath("docs/three.tif");
        EXPECT_TRUE(exportwriter::WriteG4Tiff(path, {{200, 300, 300}, {200, 300, 300}, {200, 300, 300}}, 16));
        return path;
    }

    void open(const QString& path, bool tiff = true)
    {
        frame->TIFF = tiff;
        frame->DocumentPath = path;
        frame->OpenDocument(path);
    }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = frame->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void click(const char* button) const { child<QToolButton>(button)->click(); }

    QList<bool> navigation() const
    {
        return {child<QToolButton>("FirstPageBtn")->isEnabled(), child<QToolButton>("PreviousPageBtn")->isEnabled(),
                child<QToolButton>("NextPageBtn")->isEnabled(), child<QToolButton>("LastPageBtn")->isEnabled()};
    }

    void typeInto(const char* box, const QString& text) const
    {
        auto* combo = child<QComboBox>(box);
        combo->lineEdit()->setText(text);
        // Enter goes where the focus is: to the combo, which hands keys to its line edit itself.
        QTest::keyClick(combo, Qt::Key_Return);
    }

    void chooseResolution(const QString& entry) const
    {
        auto* box = child<QComboBox>("DPICB");
        const int index = box->findText(entry);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    // Page 2's content with a black square burned in, as the annotation tools would leave it.
    QImage annotated() const
    {
        QImage page = frame->Page().Image.convertToFormat(QImage::Format_RGB32);
        QPainter(&page).fillRect(10, 10, 40, 40, Qt::black);
        return page;
    }

    std::unique_ptr<viewer::TImageFrameFrm> frame;
};
