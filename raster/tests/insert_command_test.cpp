// The insertion command and the entity update of Palumen.dll, driven in the
// host by a scripted user: prompts, messages, the drawing objects made
// (compared group by group), the outline dragged, OSMODE, host memory.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "raster/command/insert_command.h"
#include "raster/core/record_layouts.h"
#include "raster/tests/palumen_in_host.h"

namespace {

using host::EntityName;
using host::Group;
using host::GroupList;
using host::Point;
using NewFn = int(__cdecl*)(void*, void*);
using UpdateFn = int(__cdecl*)(void*);

constexpr double kRightAngle = 1.5708;
// The test images are written at 3780 pixels a metre.
// GDI+ gives resolutions as floats.
constexpr double kDpi = static_cast<double>(static_cast<float>(3780 * 0.0254));

std::string Describe(const GroupList& groups) {
    std::string text;
    for (const Group& g : groups) text += std::to_string(g.code) + " " + host::describe_value(g.value) + "\n";
    return text;
}

// Group by group: the same codes in the same order, numbers to 1e-9.
void ExpectGroups(const GroupList& actual, const GroupList& expected, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("group " + std::to_string(i) + " (code " + std::to_string(expected[i].code) + ")");
        EXPECT_EQ(actual[i].code, expected[i].code);
        ASSERT_EQ(actual[i].value.index(), expected[i].value.index()) << Describe(actual);
        if (auto* p = std::get_if<Point>(&actual[i].value)) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR((*p)[k], std::get<Point>(expected[i].value)[k], 1e-9);
        } else if (auto* d = std::get_if<double>(&actual[i].value)) {
            EXPECT_NEAR(*d, std::get<double>(expected[i].value), 1e-9);
        } else {
            EXPECT_EQ(actual[i].value, expected[i].value);
        }
    }
}

class InsertCommandTest : public raster_testing::PalumenInHostTest {
protected:
    void SetUp() override {
        PalumenInHostTest::SetUp();
        if (HasFatalFailure()) return;
        raster_new_ = Export<NewFn>("RasterNew");
        update_ = Export<UpdateFn>("RasterEntgetModified");
        ASSERT_TRUE(raster_new_ && update_);
        host::set_variable("OSMODE", short{5});
        photo_ = folder_.file("photo.bmp");
        raster_testing::WriteBmp24(photo_, 40, 20, [](std::uint32_t x, std::uint32_t) { return x * 5; });
    }
    // Objects of a type in the order made.
    std::vector<EntityName> Objects(const std::string& type) {
        std::vector<EntityName> found;
        for (EntityName name : host::objects()) {
            const GroupList groups = *host::groups(name);
            const Group* kind = host::find_group(groups, 0);
            if (kind && host::describe_value(kind->value) == type) found.push_back(name);
        }
        return found;
    }
    GroupList Groups(const std::string& type, std::size_t index = 0) {
        auto names = Objects(type);
        return index < names.size() ? *host::groups(names[index]) : GroupList{};
    }

    // The request record, 32-bit layout.
    struct Request {
        unsigned char bytes[raster::insert_request::kSize] = {};
        template <typename T>
        void Put(std::size_t offset, T value) { std::memcpy(bytes + offset, &value, sizeof value); }
        void PutText(std::size_t offset, const char* text) { Put(offset, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text))); }
    };

    NewFn raster_new_ = nullptr;
    UpdateFn update_ = nullptr;
    std::string photo_;
};

TEST_F(InsertCommandTest, AskedForEverythingWithEnterAtScaleAndRotation) {
    host::type(folder_.file("missing.bmp"));
    host::type(photo_);
    host::pick({10, 20, 0});
    host::move_cursor({14, 20, 0});
    host::press_enter();
    host::move_cursor({10, 25, 0});
    host::press_enter();
    EXPECT_EQ(raster_new_(nullptr, nullptr), 1);

    EXPECT_EQ(host::transcript_text(),
              "prompt: \\nEnter the name of the image file to be inserted: \n"
              "message: \\nThe specified file does not exist. Please try again. \n"
              "prompt: \\nEnter the name of the image file to be inserted: \n"
              "prompt: \\nInsertion point <0.0,0.0,0.0>: \n"
              "message: 10.000000,20.000000,0.000000\n"
              "message: \\nBase image size: Width: 1.000000, Height: 0.500000, Units\n"
              "prompt: \\nScale or [Unit] <1.0>: \n"
              "prompt: \\nRotation in degrees <0.0>: \n");

    const EntityName nod = host::named_object_dictionary();
    const EntityName variables = Objects("RASTERVARIABLES").at(0), dictionary = Objects("DICTIONARY").at(1),
                     definition = Objects("IMAGEDEF").at(0), image = Objects("IMAGE").at(0),
                     reactor = Objects("IMAGEDEF_REACTOR").at(0);
    (void)variables;
    ExpectGroups(Groups("RASTERVARIABLES"),
                 {{0, std::string("RASTERVARIABLES")}, {102, std::string("{ACAD_REACTORS")}, {330, nod},
                  {102, std::string("}")}, {70, short{1}}, {71, short{1}}, {72, short{1}}, {90, std::int32_t{2}}},
                 "raster variables");
    ExpectGroups(*host::groups(dictionary),
                 {{0, std::string("DICTIONARY")}, {102, std::string("{ACAD_REACTORS")}, {330, nod}, {102, std::string("}")},
                  // The host keeps a dictionary's entries as key and object groups.
                  {3, photo_}, {350, definition}},
                 "image dictionary");
    ExpectGroups(*host::groups(definition),
                 {{0, std::string("IMAGEDEF")}, {102, std::string("{ACAD_REACTORS")}, {330, dictionary},
                  {330, reactor}, {102, std::string("}")}, {100, std::string("AcDbRasterImageDef")},
                  {90, std::int32_t{0}}, {1, photo_}, {10, Point{40, 20, 0}}, {11, Point{1.0 / 40, 1.0 / 20, 0}},
                  {280, short{1}}, {281, short{0}}},
                 "definition");
    // Scale 1 of a unitless base width 1; the height follows at 1.5708.
    const double height = 20.0 / 40.0;
    const Point v{height * std::cos(kRightAngle) / 20, height * std::sin(kRightAngle) / 20, 0};
    ExpectGroups(*host::groups(image),
                 {{0, std::string("IMAGE")}, {90, std::int32_t{0}}, {10, Point{10, 20, 0}}, {11, Point{1.0 / 40, 0, 0}},
                  {12, v}, {13, Point{40, 20, 0}}, {340, definition}, {70, short{7}},
                  {100, std::string("AcDbEntity")}, {100, std::string("AcDbRasterImage")}, {410, std::string("Model")},
                  {280, short{0}}, {281, short{50}}, {282, short{50}}, {283, short{0}}, {360, reactor}, {71, short{1}},
                  {91, std::int32_t{2}}, {14, Point{-0.5, -0.5, 0}}, {14, Point{39.5, 19.5, 0}}},
                 "image");
    ExpectGroups(*host::groups(reactor),
                 {{0, std::string("IMAGEDEF_REACTOR")}, {90, std::int32_t{2}}, {330, image}}, "reactor");

    // The outline followed the cursor while the scale and the rotation were
    // asked, snapping with the modes of OSMODE as the command holds it (none),
    // and nothing is left on the screen.
    EXPECT_FALSE(host::vector_log().empty());
    EXPECT_FALSE(host::osnap_modes().empty());
    for (const std::string& modes : host::osnap_modes()) EXPECT_EQ(modes, "");
    EXPECT_TRUE(host::shown_vectors().empty());
    EXPECT_EQ(std::get<short>(*host::variable("OSMODE")), 5);
}

TEST_F(InsertCommandTest, OutlineWhileDraggingTheScale) {
    host::set_variable("INSUNITS", short{1});  // inches: base width 40 / 96.012
    host::type(photo_);
    host::pick({0, 0, 0});
    host::move_cursor({2, 0, 0});
    host::type("3");
    host::type("90");
    ASSERT_EQ(raster_new_(nullptr, nullptr), 1);
    // The first outline drawn during the scale prompt: the cursor 2 units
    // away makes the image 2 x base width long.
    const double base = 40 / kDpi;
    ASSERT_FALSE(host::vector_log().empty());
    const auto& first = host::vector_log().front();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].colour, 256);
    EXPECT_NEAR(first[0].to[0], 2 * base, 1e-9);
    EXPECT_NEAR(first[0].to[1], 0, 1e-9);
    // Scale 3, rotation 90 degrees.
    const Point u = std::get<Point>(host::find_group(Groups("IMAGE"), 11)->value);
    EXPECT_NEAR(u[0] * 40, 3 * base * std::cos(3.14159265358979323846 / 2), 1e-9);
    EXPECT_NEAR(u[1] * 40, 3 * base, 1e-9);
    EXPECT_TRUE(host::shown_vectors().empty());
}

TEST_F(InsertCommandTest, OutlineLiesOnTheImageUnderATurnedUcs) {
    // The prompts answer in the UCS; the outline must be drawn where the
    // image then lands in the world.
    host::set_ucs({{5, 3, 0}, 3.14159265358979323846 / 6});
    host::set_variable("INSUNITS", short{1});
    host::type(photo_);
    host::pick({1, 2, 0});
    host::type("3");
    host::move_cursor({2, 4, 0});
    host::pick({2, 4, 0});
    ASSERT_EQ(raster_new_(nullptr, nullptr), 1);
    // The last vectors drawn remove the outline last shown, at the pick.
    ASSERT_FALSE(host::vector_log().empty());
    const auto& outline = host::vector_log().back();
    ASSERT_EQ(outline.size(), 4u);
    const GroupList image = Groups("IMAGE");
    const Point origin = std::get<Point>(host::find_group(image, 10)->value);
    const Point u = std::get<Point>(host::find_group(image, 11)->value);
    const Point v = std::get<Point>(host::find_group(image, 12)->value);
    Point corners[5];
    for (int k = 0; k < 3; ++k) {
        corners[0][k] = corners[4][k] = origin[k];
        corners[1][k] = origin[k] + u[k] * 40;
        corners[2][k] = origin[k] + u[k] * 40 + v[k] * 20;
        corners[3][k] = origin[k] + v[k] * 20;
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("side " + std::to_string(i));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(outline[i].from[k], corners[i][k], 1e-9);
            EXPECT_NEAR(outline[i].to[k], corners[i + 1][k], 1e-9);
        }
    }
    EXPECT_TRUE(host::shown_vectors().empty());
}

TEST_F(InsertCommandTest, UnitKeywordFootAskesTheScaleAgain) {
    host::set_variable("INSUNITS", short{4});  // millimetres
    host::type(photo_);
    host::press_enter();  // point 0,0,0
    host::type("Unit");
    host::type("Foot");
    host::press_enter();
    host::press_enter();
    ASSERT_EQ(raster_new_(nullptr, nullptr), 1);
    EXPECT_EQ(std::get<short>(*host::variable("INSUNITS")), 2);
    char millimetres[128], feet[128];
    std::snprintf(millimetres, sizeof millimetres, "\nBase image size: Width: %lf, Height: %lf, Units", 40 / kDpi * 25.4,
                  20 / kDpi * 25.4);
    std::snprintf(feet, sizeof feet, "\nBase image size: Width: %lf, Height: %lf, Units", 40 / kDpi / 12, 20 / kDpi / 12);
    EXPECT_EQ(host::messages(), (std::vector<std::string>{millimetres, feet}));
    EXPECT_EQ(host::prompts(),
              (std::vector<std::string>{"\nEnter the name of the image file to be inserted: ",
                                        "\nInsertion point <0.0,0.0,0.0>: ", "\nScale or [Unit] <1.0>: ",
                                        "\nEnter unit [MM/Centimeter/Meter/Kilometer/Inch/Foot/Yard/MILe/Unitless] <Units>: ",
                                        "\nScale or [Unit] <1.0>: ", "\nRotation in degrees <0.0>: "}));
    // Scale 1 in feet.
    EXPECT_NEAR(std::get<Point>(host::find_group(Groups("IMAGE"), 11)->value)[0] * 40, 40 / kDpi / 12, 1e-9);
}

TEST_F(InsertCommandTest, UnknownResolutionAsksForAScaleAlone) {
    // The same picture with a resolution of 0 pixels a metre: in a BMP header
    // (which Wine's GDI+ reads as 96 dots per inch) and in a PNG pHYs chunk
    // (which it passes on as 0).
    const std::string bmp = folder_.file("bare.bmp"), png = folder_.file("bare.png");
    const auto colour = [](std::uint32_t x, std::uint32_t) { return x * 5; };
    raster_testing::WriteBmp24(bmp, 40, 20, colour);
    {
        FILE* f = std::fopen(bmp.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 38, SEEK_SET);
        const unsigned char zero[8] = {};
        std::fwrite(zero, 1, sizeof zero, f);
        std::fclose(f);
    }
    raster_testing::WritePng24(png, 40, 20, colour, 0);
    auto info = Export<int(__cdecl*)(const char*, void*)>("RasterGetImageInfo");
    int ran = 0;
    for (const std::string& bare : {bmp, png}) {
        SCOPED_TRACE(bare);
        std::vector<unsigned char> record(512);
        ASSERT_EQ(info(bare.c_str(), record.data()), 1);
        double dpi = 0;
        std::memcpy(&dpi, record.data() + 24, 8);
        host::reset();
        host::set_variable("SAVENAME", folder_.file("plan.dwg"));
        if (std::fabs(static_cast<float>(dpi)) >= 0.00001f) continue;  // this GDI+ gives it a resolution
        ++ran;
        host::type(bare);
        host::pick({0, 0, 0});
        host::move_cursor({5, 0, 0});
        host::type("12");
        host::press_enter();
        ASSERT_EQ(raster_new_(nullptr, nullptr), 1);
        EXPECT_EQ(host::prompts(), (std::vector<std::string>{"\nEnter the name of the image file to be inserted: ",
                                                             "\nInsertion point <0.0,0.0,0.0>: ", "\nScale: ",
                                                             "\nRotation in degrees <0.0>: "}));
        // The outline dragged at the scale prompt is as long as the cursor is
        // far (length factor 1); the scale is the width itself.
        ASSERT_FALSE(host::vector_log().empty());
        EXPECT_NEAR(host::vector_log().front()[0].to[0], 5, 1e-9);
        EXPECT_NEAR(std::get<Point>(host::find_group(Groups("IMAGE"), 11)->value)[0] * 40, 12, 1e-9);
    }
    EXPECT_GT(ran, 0) << "no picture without a resolution";
}

TEST_F(InsertCommandTest, EscapeAtEachPrompt) {
    struct Case {
        const char* what;
        int answered;  // prompts answered before the Escape
        bool message;
    };
    const Case cases[] = {{"file", 0, false},         {"point", 1, true},    {"scale", 2, true},
                          {"unit", 3, true},          {"scale again", 4, true}, {"rotation", 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::reset();
        host::set_variable("OSMODE", short{5});
        host::set_variable("SAVENAME", folder_.file("plan.dwg"));
        const std::vector<std::function<void()>> answers = {
            [&] { host::type(photo_); }, [] { host::pick({1, 1, 0}); }, [] { host::type("Unit"); },
            [] { host::type("MM"); }, [] { host::move_cursor({3, 1, 0}); host::press_enter(); }};
        for (int i = 0; i < c.answered; ++i) answers[i]();
        host::move_cursor({2, 2, 0});
        host::press_escape();
        EXPECT_EQ(raster_new_(nullptr, nullptr), 0);
        if (c.answered == 5) {
            // The rotation prompt was reached and showed its outline before the Escape.
            EXPECT_EQ(host::prompts().back(), "\nRotation in degrees <0.0>: ");
            EXPECT_FALSE(host::vector_log().empty());
        }
        EXPECT_EQ(std::get<short>(*host::variable("OSMODE")), 5);
        EXPECT_TRUE(host::shown_vectors().empty());
        const auto messages = host::messages();
        EXPECT_EQ(!messages.empty() && messages.back() == "\nCan not attach " + photo_ + ".", c.message);
        EXPECT_EQ(host::pending_input(), 0u);
        // The callback left behind draws nothing when the cursor moves at a later prompt.
        const std::size_t drawn = host::vector_log().size();
        host::move_cursor({5, 5, 0});
        host::pick({6, 6, 0});
        sds_point point;
        EXPECT_EQ(sds_getpoint(nullptr, "\nAnother point: ", point), RTNORM);
        EXPECT_EQ(host::vector_log().size(), drawn);
        EXPECT_TRUE(Objects("IMAGE").empty());
    }
}

TEST_F(InsertCommandTest, RequestWithoutPromptsPrintsNothing) {
    Request request;
    request.Put<double>(raster::insert_request::kPointX, 5);
    request.Put<double>(raster::insert_request::kPointY, 6);
    request.Put<double>(raster::insert_request::kPointZ, 0);
    request.Put<double>(raster::insert_request::kWidth, 8);
    request.Put<std::int32_t>(raster::insert_request::kKeyFromFileName, 1);
    request.PutText(raster::insert_request::kFileName, photo_.c_str());
    request.Put<std::int16_t>(raster::insert_request::kDisplayProperties, 15);
    ASSERT_EQ(raster_new_(nullptr, request.bytes), 1);
    EXPECT_EQ(host::transcript_text(), "");
    const GroupList image = Groups("IMAGE");
    EXPECT_EQ(std::get<Point>(host::find_group(image, 10)->value), (Point{5, 6, 0}));
    const Point u = std::get<Point>(host::find_group(image, 11)->value), v = std::get<Point>(host::find_group(image, 12)->value);
    EXPECT_NEAR(u[0], 8.0 / 40, 1e-12);
    EXPECT_EQ(u[1], 0);
    EXPECT_NEAR(v[0], 0, 1e-5);  // cos(1.5708) is not quite 0
    EXPECT_NEAR(v[1], 8.0 / 40, 1e-9);
    EXPECT_EQ(std::get<short>(host::find_group(image, 70)->value), 15);

    // A second image of the same key reuses the definition and adds one reactor to it.
    request.Put<double>(raster::insert_request::kPointX, 50);
    ASSERT_EQ(raster_new_(nullptr, request.bytes), 1);
    EXPECT_EQ(Objects("IMAGEDEF").size(), 1u);
    EXPECT_EQ(Objects("IMAGE").size(), 2u);
    const auto reactors = Objects("IMAGEDEF_REACTOR");
    ASSERT_EQ(reactors.size(), 2u);
    const GroupList definition = Groups("IMAGEDEF");
    std::vector<EntityName> linked;
    for (const Group& g : definition)
        if (g.code == 330) linked.push_back(std::get<EntityName>(g.value));
    EXPECT_EQ(linked, (std::vector<EntityName>{Objects("DICTIONARY").at(1), reactors[0], reactors[1]}));
    EXPECT_EQ(host::transcript_text(), "");
}

// The request record as the host lays it out, every field written at its
// byte offset as a number: the command reads each from there.
TEST_F(InsertCommandTest, RequestFieldsAtTheirByteOffsets) {
    const std::string image_name = "site plan";
    Request request;
    request.Put<std::int32_t>(0, 0);        // no point prompt
    request.Put<double>(8, 5);              // x
    request.Put<double>(16, 7);             // z
    request.Put<double>(24, 6);             // y
    request.Put<std::int32_t>(32, 0);       // no scale prompt
    request.Put<double>(40, 8);             // width
    request.Put<std::int32_t>(56, 0);       // no rotation prompt
    request.Put<double>(64, kRightAngle);   // rotation in radians
    request.Put<std::int32_t>(72, 0);       // key from the image name
    request.PutText(76, photo_.c_str());    // file
    request.PutText(80, image_name.c_str());
    request.Put<std::int16_t>(84, 11);      // display properties
    ASSERT_EQ(raster_new_(nullptr, request.bytes), 1);
    EXPECT_EQ(host::transcript_text(), "");
    const GroupList image = Groups("IMAGE");
    EXPECT_EQ(std::get<Point>(host::find_group(image, 10)->value), (Point{5, 6, 7}));
    const Point u = std::get<Point>(host::find_group(image, 11)->value);
    EXPECT_NEAR(u[0], 0, 1e-5);  // turned a right angle: U points up
    EXPECT_NEAR(u[1], 8.0 / 40, 1e-9);
    EXPECT_EQ(std::get<short>(host::find_group(image, 70)->value), 11);
    const GroupList dictionary = *host::groups(Objects("DICTIONARY").at(1));
    EXPECT_EQ(std::get<std::string>(host::find_group(dictionary, 3)->value), image_name);

    // Nonzero prompt words at 0, 32 and 56: each of the three is asked.
    host::reset();
    host::set_variable("SAVENAME", folder_.file("plan.dwg"));
    request.Put<std::int32_t>(0, 1);
    request.Put<std::int32_t>(32, 1);
    request.Put<std::int32_t>(56, 1);
    host::pick({1, 2, 0});
    host::press_enter();
    host::press_enter();
    ASSERT_EQ(raster_new_(nullptr, request.bytes), 1);
    EXPECT_EQ(host::prompts().size(), 3u) << host::transcript_text();
}

// The definition's default pixel size: one over the size for a BMP the
// store finds; for a name it does not find the size of any other format
// (the command reads the pixel size first, so a file that goes in between
// or that the store resolves elsewhere comes here).
TEST_F(InsertCommandTest, DefaultPixelSizeOfTheDefinition) {
    host::set_variable("SAVENAME", folder_.file("plan.dwg"));
    const struct {
        std::string file;
        double pixel_width, pixel_height;
    } cases[] = {
        {photo_, 1.0 / 40, 1.0 / 20},
        {"photo.bmp", 1.0 / 40, 1.0 / 20},  // beside the drawing
        {folder_.file("gone.bmp"), 40 * 0.0026458333333333334, 20 * 0.0026458333333333334},
        {"elsewhere\\gone.bmp", 40 * 0.0026458333333333334, 20 * 0.0026458333333333334},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        const auto pixel = palumen::DefinitionPixelSize(test.file, 40, 20);
        EXPECT_DOUBLE_EQ(pixel[0], test.pixel_width);
        EXPECT_DOUBLE_EQ(pixel[1], test.pixel_height);
    }
}

TEST_F(InsertCommandTest, RequestsThatCannotBeRead) {
    Request request;
    request.Put<std::int32_t>(raster::insert_request::kKeyFromFileName, 0);
    request.PutText(raster::insert_request::kFileName, photo_.c_str());  // no image name at 80
    EXPECT_EQ(raster_new_(nullptr, request.bytes), 0);
    Request no_file;
    no_file.Put<std::int32_t>(raster::insert_request::kKeyFromFileName, 1);
    EXPECT_EQ(raster_new_(nullptr, no_file.bytes), 0);
    EXPECT_EQ(host::objects().size(), 1u);  // the named object dictionary alone
    EXPECT_EQ(host::transcript_text(), "");

    // A file GDI+ cannot read: "Can not attach", nothing made.
    const std::string broken = folder_.file("broken.bmp");
    FILE* f = std::fopen(broken.c_str(), "wb");
    std::fputs("BMnot really", f);
    std::fclose(f);
    Request bad;
    bad.Put<std::int32_t>(raster::insert_request::kKeyFromFileName, 1);
    bad.PutText(raster::insert_request::kFileName, broken.c_str());
    EXPECT_EQ(raster_new_(nullptr, bad.bytes), 0);
    EXPECT_EQ(host::messages(), (std::vector<std::string>{"\nCan not attach " + broken + "."}));
    EXPECT_EQ(host::objects().size(), 1u);
}

TEST_F(InsertCommandTest, EntityUpdateAfterTheFileChanged) {
    Request request;
    request.Put<double>(raster::insert_request::kWidth, 4);
    request.Put<std::int32_t>(raster::insert_request::kKeyFromFileName, 1);
    request.PutText(raster::insert_request::kFileName, photo_.c_str());
    ASSERT_EQ(raster_new_(nullptr, request.bytes), 1);
    const EntityName image = Objects("IMAGE").at(0);

    struct Update {
        unsigned char bytes[raster::update_record::kSize] = {};
    };
    auto update = [&](const std::string* file) {
        Update record;
        const std::uint32_t text = file ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(file->c_str())) : 0;
        std::memcpy(record.bytes + 24, &text, 4);
        const std::int32_t name[2] = {image.id, image.kind};
        std::memcpy(record.bytes + 44, name, 8);
        return update_(record.bytes);
    };
    const std::string larger = folder_.file("larger.bmp");
    raster_testing::WriteBmp24(larger, 64, 48, [](std::uint32_t, std::uint32_t) { return 0x123456; });
    ASSERT_EQ(update(&larger), 1);
    EXPECT_EQ(std::get<Point>(host::find_group(*host::groups(image), 13)->value), (Point{64, 48, 0}));
    GroupList definition = Groups("IMAGEDEF");
    EXPECT_EQ(std::get<std::string>(host::find_group(definition, 1)->value), larger);
    EXPECT_EQ(std::get<Point>(host::find_group(definition, 10)->value), (Point{64, 48, 0}));
    EXPECT_EQ(std::get<Point>(host::find_group(definition, 11)->value), (Point{1.0 / 180, 1.0 / 180, 0}));
    // A shorter name, then a file that cannot be read: 1 x 1.
    const std::string gone = "Z:\\gone.bmp";
    ASSERT_EQ(update(&gone), 1);
    EXPECT_EQ(std::get<Point>(host::find_group(*host::groups(image), 13)->value), (Point{1, 1, 0}));
    EXPECT_EQ(std::get<std::string>(host::find_group(Groups("IMAGEDEF"), 1)->value), gone);
    // No file name: nothing changes.
    EXPECT_EQ(update(nullptr), 0);
    EXPECT_EQ(update_(nullptr), 0);
    EXPECT_EQ(std::get<std::string>(host::find_group(Groups("IMAGEDEF"), 1)->value), gone);
    // The fixture's teardown checks that every block was freed exactly once.
}

}  // namespace
