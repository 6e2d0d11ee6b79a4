/*
 * Tests host::parseOptions and host::usageText. The parse helper adds a program name, so each case
 * lists only the user's arguments. The tests cover the defaults; every option in its long, short,
 * attached and "=" forms; --help succeeding whatever follows it; usage text that lists every
 * keyword; and bad command lines, whose message must contain an expected phrase.
 */
#include <gtest/gtest.h>

#include <vector>

#include "keywords.h"
#include "media.h"
#include "options.h"

using host::Options;

namespace {
// args is a copy, so inserting the program name in front leaves the caller's list untouched.
bool parse(std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "prt-host");
  // args.data() stays valid for the call because args is not changed during it.
  return host::parseOptions(static_cast<int>(args.size()), args.data(), o, error);
}
}  // namespace

TEST(HostOptions, DefaultsAreWhatAUserExpects) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse({"--plugin", "p.so"}, o, error)) << error;
  EXPECT_EQ(o.plugin, "p.so");
  EXPECT_EQ(o.output, "out.prn");
  EXPECT_EQ(o.mediaSize, "A4");
  EXPECT_EQ(o.colorFormat, "COLOR");
  EXPECT_EQ(o.resolution, 360);
  EXPECT_EQ(o.highSpeed, "OFF");
  EXPECT_EQ(o.bin, "AUTO");
  EXPECT_EQ(o.mediaType, "PLAIN");
  EXPECT_EQ(o.level, "STD");
  EXPECT_EQ(o.colorMode, "PHOTO");
  EXPECT_EQ(o.halftone, "ED");
  // All six colour adjustments default to 0.
  for (int a : o.colorAdjust) EXPECT_EQ(a, 0);
  EXPECT_EQ(o.bandHeight, 64);
  EXPECT_EQ(o.dpi, 0);
  EXPECT_EQ(o.filter, host::ScaleFilter::Box);
  EXPECT_FALSE(o.fixedTime);
  EXPECT_FALSE(o.help);
  EXPECT_TRUE(o.inputs.empty());
}

TEST(HostOptions, EveryOptionInLongShortAndEqualsForms) {
  // Covers an attached short value ("-oout.bin") and inputs among options. After "--", "-two.pnm"
  // is taken as an input, not an option.
  Options o;
  std::string error;
  ASSERT_TRUE(parse({"-p", "a.so", "-oout.bin", "--media-size=LT", "-f", "MONO", "-r", "720", "--high-speed",
                     "ON", "--weave=SUPER", "--bin", "TRACTOR", "-t", "GPAPER", "-l", "PHOTO", "-c", "GRAPH", "--halftone", "ED",
                     "--brightness", "-50", "--contrast=50", "--saturation", "1", "--red", "-2", "--green", "3",
                     "--blue", "-4", "-b", "16", "--dpi", "300", "--scale", "nearest", "--fixed-time", "one.png",
                     "--", "-two.pnm"},
                    o, error))
      << error;
  EXPECT_EQ(o.plugin, "a.so");
  EXPECT_EQ(o.output, "out.bin");
  EXPECT_EQ(o.mediaSize, "LT");
  EXPECT_EQ(o.colorFormat, "MONO");
  EXPECT_EQ(o.resolution, 720);
  EXPECT_EQ(o.highSpeed, "ON");
  EXPECT_EQ(o.weave, "SUPER");
  EXPECT_EQ(o.bin, "TRACTOR");  // the plug-in judges the keyword, not the host
  EXPECT_EQ(o.mediaType, "GPAPER");
  EXPECT_EQ(o.level, "PHOTO");
  EXPECT_EQ(o.colorMode, "GRAPH");
  EXPECT_EQ(o.halftone, "ED");
  const int adjust[6] = {-50, 50, 1, -2, 3, -4};
  // adjust follows the option order brightness, contrast, saturation, red, green, blue;
  // kAdjustNames labels each failure.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o.colorAdjust[i], adjust[i]) << host::kAdjustNames[i];
  EXPECT_EQ(o.bandHeight, 16);
  EXPECT_EQ(o.dpi, 300);
  EXPECT_EQ(o.filter, host::ScaleFilter::Nearest);
  EXPECT_TRUE(o.fixedTime);
  EXPECT_EQ(o.inputs, (std::vector<std::string>{"one.png", "-two.pnm"}));
}

TEST(HostOptions, HelpNeedsNothingElse) {
  Options o;
  std::string error;
  // --help succeeds without a plug-in, even when an unknown option follows it.
  ASSERT_TRUE(parse({"--help", "--no-such-option"}, o, error));
  EXPECT_TRUE(o.help);
  const std::string text = host::usageText();
  for (const host::MediaSize* m = host::mediaSizes(); m->keyword; ++m)
    EXPECT_NE(text.find(std::string("  ") + m->keyword + " "), std::string::npos) << m->keyword;
  EXPECT_NE(text.find("14 mm bottom"), std::string::npos);
  // Every keyword list whole on its option's line, nothing left to guess.
  EXPECT_EQ(text.find(", ..."), std::string::npos);
  for (const host::KeywordList* list : {&host::kFormats, &host::kResolutions, &host::kHighSpeeds, &host::kBins,
                                        &host::kMediaTypes, &host::kLevels, &host::kColourModes, &host::kHalftones}) {
    const std::string option = list->option;
    // An option with a short form, such as "-f", is found as "  -f, "; a long-only option as six
    // spaces, the option and a space.
    const size_t at = text.find((option.size() == 2 ? "  " + option + ", " : "      " + option + " "));
    ASSERT_NE(at, std::string::npos) << option;
    // Only that option's own line is searched, so each word must appear there, not anywhere in the
    // text.
    const std::string line = text.substr(at, text.find('\n', at) - at);
    for (const char* const* w = list->words; *w; ++w)
      EXPECT_NE(line.find(*w), std::string::npos) << option << " lacks " << *w << " in: " << line;
  }
  for (const char* says : {"case-sensitive", "--list-modes", "1440 x 720 modes", "take -r 720", "--version"})
    EXPECT_NE(text.find(says), std::string::npos) << says;
}

// Each case must fail, and its message must contain expect as a substring.
TEST(HostOptions, BadCommandLinesAreRefusedWithAMessage) {
  struct Case {
    std::vector<const char*> args;
    const char* expect;  // part of the message
  } cases[] = {
      {{}, "no plug-in given"},
      {{"-p", "x", "--nope"}, "unknown option '--nope'"},
      {{"-p", "x", "-z"}, "unknown option '-z'"},
      {{"-p", "x", "--output"}, "--output needs a value"},
      {{"-p", "x", "--fixed-time=1"}, "--fixed-time takes no value"},
      {{"-p", "x", "-hx"}, "takes no value"},
      {{"-p", "x", "--media-size", "A3"}, "unknown media size 'A3'"},
      {{"-p", "x", "--media-size", "a4"}, "unknown media size 'a4' (keywords are case-sensitive; did you mean A4?"},
      {{"-p", "x", "--media-size", "NC"}, "media size 'NC' has no paper size the host knows"},
      {{"-p", "x", "--media-size", "WX200"}, "media size 'WX200' has no paper size the host knows, and the host "
                                             "takes no explicit size"},
      {{"-p", "x", "--format", "RGB"}, "--format must be COLOR or MONO"},
      {{"-p", "x", "--resolution", "0"}, "--resolution must be"},
      {{"-p", "x", "--resolution", "360dpi"}, "--resolution must be"},
      {{"-p", "x", "--resolution", "99999999999999999999"}, "--resolution must be"},
      {{"-p", "x", "--brightness", "51"}, "--brightness must be a whole number from -50 to 50"},
      {{"-p", "x", "--blue", "-51"}, "--blue must be"},
      {{"-p", "x", "--green", ""}, "--green must be"},
      {{"-p", "x", "--band-height", "0"}, "--band-height must be"},
      {{"-p", "x", "--dpi", "-3"}, "--dpi must be"},
      {{"-p", "x", "--scale", "cubic"}, "--scale must be nearest or box"},
      // The plug-in would print an unknown colour mode as PHOTO: the host refuses it.
      {{"-p", "x", "-c", "VIVID"}, "colour mode 'VIVID' is not one of PHOTO, GRAPH, AUTO, NONE (keywords are case-sensitive)"},
      {{"-p", "x", "-c", "photo"}, "colour mode 'photo' is not one of PHOTO, GRAPH, AUTO, NONE (keywords are case-sensitive; "
                                   "did you mean PHOTO?)"},
      {{"-p", "x", "--colour-mode="}, "colour mode '' is not one of"},
      {{"-p", "x", "--halftone", "MD"}, "halftone 'MD' is not one of ED"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    // The expected phrase labels the failure, since the arguments themselves are not printed.
    EXPECT_FALSE(parse(c.args, o, error)) << c.expect;
    EXPECT_NE(error.find(c.expect), std::string::npos) << "message: " << error;
  }
}
