#include <gtest/gtest.h>
#include <utime.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <ctime>

#include "export/image_file.h"
#include "export/live_pictures.h"
#include "support/camera_server.h"
#include "support/test_certificates.h"

namespace {

// A 200 × 100 white image with one picture element at (50, 0)-(150, 100) on a blue fill.
std::unique_ptr<CDrawing> imageWith(const std::string& pictureAttributes) {
    std::string xml =
        "<drawing width=\"200\" height=\"100\"><background right=\"200\" bottom=\"100\" "
        "bkcolor=\"16777215\"/><imagesimple " +
        pictureAttributes +
        " left=\"50\" top=\"0\" right=\"150\" bottom=\"100\" bkcolor=\"16711680\"/></drawing>";
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml.c_str()));
    auto drawing = std::make_unique<CDrawing>(nullptr, nullptr);
    drawing->LoadFromXml(document.child("drawing"));
    return drawing;
}

std::string writePicture(const QTemporaryDir& dir, const char* name, QColor colour,
                         QSize size = {64, 48}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path, nullptr, 100));
    return path.toStdString();
}

// True when the pixel is within a JPEG's rounding of the colour.
bool near(QRgb pixel, QColor colour) {
    return std::abs(qRed(pixel) - colour.red()) < 12 &&
           std::abs(qGreen(pixel) - colour.green()) < 12 &&
           std::abs(qBlue(pixel) - colour.blue()) < 12;
}

// The error text of the render, "" when it succeeded.
std::string renderError(CDrawing& drawing) {
    try {
        RenderDrawing(drawing);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(LivePicture, EachExportShowsTheSnapshotOfItsTimeOnlyWhenLive) {
    QTemporaryDir dir;
    for (bool live : {true, false}) {
        std::string path = writePicture(dir, live ? "live.jpg" : "fixed.jpg", Qt::red);
        auto drawing = imageWith("imagefile=\"" + path + "\"" + (live ? " live=\"1\"" : ""));
        EXPECT_TRUE(near(RenderDrawing(*drawing).pixel(100, 50), Qt::red)) << live;
        writePicture(dir, live ? "live.jpg" : "fixed.jpg", Qt::green);
        EXPECT_TRUE(near(RenderDrawing(*drawing).pixel(100, 50), live ? Qt::green : Qt::red))
            << live;
    }
}

TEST(LivePicture, AStaleOrMissingFileFailsUnlessOptional) {
    QTemporaryDir dir;
    std::string path = writePicture(dir, "snap.jpg", Qt::red);
    std::time_t then = std::time(nullptr) - (3 * 3600 + 300);
    utimbuf times{then, then};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    struct Case {
        std::string attributes;
        std::string error;
    } cases[] = {
        {"imagefile=\"" + path + "\" live=\"1\"",
         "The camera picture " + path + " is 3 hours old; the image was not published."},
        {"imagefile=\"" + path + "\" live=\"1\" maxage=\"20000\"", ""},
        {"imagefile=\"" + path + "\" live=\"1\" maxage=\"0\"", ""},
        {"imagefile=\"" + path + ".gone\" live=\"1\"",
         "The camera picture " + path + ".gone could not be read: there is no such file"},
        {"imagefile=\"" + path + "\" live=\"1\" optional=\"1\"", ""},
    };
    for (const Case& c : cases) {
        auto drawing = imageWith(c.attributes);
        std::string error = renderError(*drawing);
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.attributes;
        EXPECT_EQ(error.empty(), c.error.empty()) << c.attributes;
    }
    // Left out: the image's white shows where the element would be, its fill included.
    auto optional = imageWith("imagefile=\"" + path + "\" live=\"1\" optional=\"1\"");
    EXPECT_EQ(RenderDrawing(*optional).pixel(100, 50), qRgb(255, 255, 255));
}

TEST(LivePicture, FitModesByThePixelsAtTheEdges) {
    // 200 × 100: a green left quarter, a yellow right quarter, red between.
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 50; ++x) {
            picture.setPixel(x, y, qRgb(0, 255, 0));
            picture.setPixel(199 - x, y, qRgb(255, 255, 0));
        }
    }
    QString path = dir.filePath("wide.png");
    ASSERT_TRUE(picture.save(path));
    struct Case {
        const char* fit;
        QPoint at;
        QColor expected;
    } cases[] = {
        {"stretch", {52, 50}, Qt::green}, {"stretch", {147, 50}, Qt::yellow},
        {"stretch", {100, 2}, Qt::red},   {"fit", {100, 5}, Qt::blue},
        {"fit", {100, 95}, Qt::blue},     {"fit", {52, 50}, Qt::green},
        {"fit", {100, 50}, Qt::red},      {"fill", {52, 50}, Qt::red},
        {"fill", {147, 50}, Qt::red},     {"fill", {100, 2}, Qt::red},
        {"fill", {100, 97}, Qt::red},
    };
    for (const char* live : {"0", "1"}) {
        for (const Case& c : cases) {
            // A stretched picture that is not live takes its aspect ratio on load instead.
            if (std::string(c.fit) == "stretch" && std::string(live) == "0") {
                continue;
            }
            auto drawing = imageWith("imagefile=\"" + path.toStdString() + "\" fit=\"" + c.fit +
                                     "\" live=\"" + live + "\" maxage=\"0\"");
            QImage image = RenderDrawing(*drawing);
            EXPECT_TRUE(near(image.pixel(c.at), c.expected))
                << c.fit << " live " << live << " at " << c.at.x() << "," << c.at.y() << " "
                << std::hex << image.pixel(c.at);
        }
    }
}

TEST(LivePicture, ACameraOverHttpAndHttps) {
    QTemporaryDir dir;
    QString picture = QString::fromStdString(writePicture(dir, "camera.jpg", Qt::green));
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Made());
    certificates.Trust();
    CameraServer plain(picture, "cam", "s3cret");
    CameraServer tls(picture, "cam", "s3cret", certificates.Certificate("server"),
                     certificates.Key("server"));
    CameraServer own(picture, "cam", "s3cret", certificates.Certificate("selfsigned"),
                     certificates.Key("selfsigned"));
    ASSERT_NE(plain.Port(), 0);
    ASSERT_NE(tls.Port(), 0);
    ASSERT_NE(own.Port(), 0);
    auto at = [](const CameraServer& server, const char* scheme, const char* rest) {
        return std::string(scheme) + "://cam:s3cret@127.0.0.1:" + std::to_string(server.Port()) +
               rest;
    };
    auto wrong = "http://cam:wrong@127.0.0.1:" + std::to_string(plain.Port()) + "/digest.jpg";
    std::string shown = "http://127.0.0.1:" + std::to_string(plain.Port());
    struct Case {
        std::string address;
        std::string caFile;
        // "" for a picture, else the start of the error text.
        std::string error;
    } cases[] = {
        {at(plain, "http", "/basic.jpg"), "", ""},
        {at(plain, "http", "/digest.jpg"), "", ""},
        {wrong, "", "The camera picture " + shown + "/digest.jpg was refused (401)"},
        {at(plain, "http", "/missing.jpg"), "",
         "The camera picture " + shown +
             "/missing.jpg could not be read: the camera answered with HTTP status 404"},
        {at(plain, "http", "/page.jpg"), "",
         "The camera picture " + shown + "/page.jpg is not a picture (the camera sent text/html)"},
        {at(plain, "http", "/silent.jpg"), "",
         "The camera picture " + shown + "/silent.jpg did not arrive within 2 seconds"},
        {at(tls, "https", "/basic.jpg"), "", ""},
        {at(own, "https", "/open.jpg"), certificates.Certificate("selfsigned").toStdString(), ""},
        {at(own, "https", "/open.jpg"), "", "The camera picture https://127.0.0.1"},
    };
    for (const Case& c : cases) {
        auto drawing =
            imageWith("imagefile=\"" + c.address + "\" live=\"1\" cafile=\"" + c.caFile + "\"");
        QElapsedTimer clock;
        clock.start();
        try {
            CLiveSnapshots live = FetchLivePictures(*drawing, {}, 2);
            const LiveSnapshot* snapshot = live.Find(drawing->Elements()[1].get());
            ASSERT_NE(snapshot, nullptr);
            EXPECT_TRUE(near(snapshot->picture.pixel(50, 50), Qt::green)) << c.address;
            EXPECT_EQ(c.error, "") << c.address;
        } catch (const std::runtime_error& error) {
            std::string text = error.what();
            EXPECT_EQ(text.substr(0, c.error.size()), c.error) << c.address;
            EXPECT_FALSE(c.error.empty()) << c.address << ": " << text;
            EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        }
        EXPECT_LT(clock.elapsed(), 5000) << c.address;
    }
}
