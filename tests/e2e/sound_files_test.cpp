// Sound files made by other programs and by vlmtool: WAVE codings written
// by sox, a Vorbis file from the system's sound theme, and the tool's own
// encodings, each decoded the way the player decodes voices and effects.
// Tests that need sox or the sound theme skip without them
// (scripts/install-deps.sh installs both).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "sound/ogg_vorbis.h"
#include "sound/riff_wave.h"

namespace e2e {
namespace {

using vellum::PcmClip;

// A WAVE file of any coding the player reads, decoded.
PcmClip DecodeWaveFile(const fs::path& path) {
  auto bytes = vellum::ReadWholeFile(path);
  if (!bytes) throw std::runtime_error("cannot read " + path.string());
  auto clip = vellum::DecodeWaveEntry(*bytes);
  if (!clip) throw std::runtime_error("cannot decode " + path.string());
  return *clip;
}

// The root mean square of the difference over the shorter of the two.
double RmsError(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double sum = 0;
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) sum += double(a[i] - b[i]) * double(a[i] - b[i]);
  return n ? std::sqrt(sum / double(n)) : 0;
}

// Equal samples, or the index of the first that differs.
::testing::AssertionResult SameSamples(const std::vector<int16_t>& a,
                                       const std::vector<int16_t>& b) {
  if (a.size() > b.size()) return ::testing::AssertionFailure() << "longer than the reference";
  auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin());
  if (x == a.end()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "sample " << (x - a.begin()) << ": " << *x << ", not " << *y;
}

double Rms(const std::vector<int16_t>& a) { return RmsError(a, std::vector<int16_t>(a.size(), 0)); }

class SoxFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    sox_ = FindProgram("sox");
    if (sox_.empty()) GTEST_SKIP() << "sox is not installed (scripts/install-deps.sh installs it)";
  }
  void Sox(const std::vector<std::string>& args) {
    RunResult r = e2e::Run(sox_, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Two seconds of 16-bit PCM at 22.05 kHz: a tone on the left, another on
  // the right (mono: the left one).
  fs::path Source(int channels) {
    fs::path path = dir_ / ("source" + std::to_string(channels) + ".wav");
    Sox({"-n", "-r", "22050", "-c", std::to_string(channels), "-b", "16", path.string(), "synth",
         "2", "sine", "440", "sine", "660", "vol", "0.5"});
    return path;
  }
  // sox's own decoding of a file, as 16-bit PCM without dither.
  PcmClip SoxDecoding(const fs::path& path) {
    fs::path out = dir_ / "sox_decoded.wav";
    Sox({"-D", path.string(), "-e", "signed-integer", "-b", "16", out.string()});
    return DecodeWaveFile(out);
  }

  std::string sox_;
  TempDir dir_;
};

TEST_F(SoxFiles, CompressedWaveCodingsDecodeAsSoxDecodesThem) {
  struct Case {
    const char* encoding;
    int channels;
    // The codings leave nothing to choose but MS ADPCM, whose decoders
    // round the prediction each their own way: there ours must stay as
    // close to the source as sox's decoding is.
    bool exact;
  };
  const Case cases[] = {
      {"ms-adpcm", 1, false}, {"ms-adpcm", 2, false}, {"ima-adpcm", 1, true},
      {"ima-adpcm", 2, true}, {"u-law", 1, true},     {"a-law", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + ", " + std::to_string(c.channels) + " channels");
    const PcmClip source = DecodeWaveFile(Source(c.channels));
    fs::path coded = dir_ / "coded.wav";
    Sox({Source(c.channels).string(), "-e", c.encoding, coded.string()});
    const PcmClip ours = DecodeWaveFile(coded);
    const PcmClip sox = SoxDecoding(coded);
    EXPECT_EQ(ours.rate, 22050);
    EXPECT_EQ(ours.channels, c.channels);
    // ADPCM pads its last block: both decodings keep the padding.
    ASSERT_EQ(ours.samples.size(), sox.samples.size());
    EXPECT_GE(ours.Frames(), source.Frames());
    if (c.exact) {
      EXPECT_TRUE(SameSamples(ours.samples, sox.samples));
    } else {
      EXPECT_LT(RmsError(ours.samples, source.samples),
                1.2 * RmsError(sox.samples, source.samples) + 1);
    }
    // Whatever the coding, the sound is the source's within 6 % of its level
    // (IMA ADPCM's coarse steps on the faster tone come near that).
    EXPECT_LT(RmsError(ours.samples, source.samples), 0.06 * Rms(source.samples));
  }
}

TEST_F(SoxFiles, ASoundThemesVorbisFilesDecodeAsSoxDecodesThem) {
  const fs::path theme = "/usr/share/sounds/freedesktop/stereo";
  struct Case {
    const char* file;
    int channels;
    int rate;
  };
  for (const Case& c :
       {Case{"bell.oga", 2, 44100}, Case{"audio-channel-front-center.oga", 1, 48000}}) {
    SCOPED_TRACE(c.file);
    auto bytes = vellum::ReadWholeFile(theme / c.file);
    if (!bytes) GTEST_SKIP() << "no " << c.file << " (the package sound-theme-freedesktop)";
    auto ours = vellum::DecodeOggEntry(*bytes);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->channels, c.channels);
    EXPECT_EQ(ours->rate, c.rate);
    // Sample for sample what sox gets through the same library, less the
    // zero samples trimmed from the end (never more than half).
    const PcmClip sox = SoxDecoding(theme / c.file);
    ASSERT_LE(ours->samples.size(), sox.samples.size());
    EXPECT_GE(ours->samples.size(), sox.samples.size() / 2);
    EXPECT_TRUE(SameSamples(ours->samples, sox.samples));
    EXPECT_TRUE(std::all_of(sox.samples.begin() + ptrdiff_t(ours->samples.size()),
                            sox.samples.end(), [](int16_t s) { return s == 0; }));
  }
}

TEST_F(SoxFiles, TheToolsEncodingsComeBackWithinTheirError) {
  // vlmtool encodes a WAVE file and decodes the entry back to WAVE; the
  // result is the source within the error each coding is stated to keep,
  // relative to the source's level.
  struct Case {
    const char* what;
    std::vector<std::string> encode;  // the vlmtool command, before IN OUT
    std::vector<std::string> options;
    double maxError;
  };
  const Case cases[] = {
      {"block-coded effect", {"wav2wady"}, {}, 0.01},
      {"stream-coded music", {"wav2wady"}, {"--stream", "--loop", "1000"}, 0.005},
      {"Ogg Vorbis voice", {"wav2ogg"}, {}, 0.03},
      {"Ogg Vorbis voice at low quality", {"wav2ogg"}, {"--quality", "0"}, 0.08},
  };
  for (int channels : {1, 2}) {
    const fs::path sourcePath = Source(channels);
    const PcmClip source = DecodeWaveFile(sourcePath);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(channels) + " channels");
      fs::path entry = dir_ / "entry", back = dir_ / "back.wav";
      std::vector<std::string> args = c.encode;
      args.insert(args.end(), {sourcePath.string(), entry.string()});
      args.insert(args.end(), c.options.begin(), c.options.end());
      RunResult encoded = RunVlmtool(args);
      ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
      RunResult decoded = RunVlmtool({"wady2wav", entry.string(), back.string()});
      ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
      const PcmClip result = DecodeWaveFile(back);
      EXPECT_EQ(result.rate, 22050);
      EXPECT_EQ(result.channels, channels);
      EXPECT_EQ(result.Frames(), source.Frames());
      double error = RmsError(result.samples, source.samples) / Rms(source.samples);
      EXPECT_LT(error, c.maxError);
    }
  }

  // A coding the player cannot convert (GSM 6.10) is named as such, not
  // taken for damage.
  fs::path gsm = dir_ / "gsm.wav";
  Sox({"-n", "-r", "8000", "-c", "1", "-e", "gsm-full-rate", gsm.string(), "synth", "0.2", "sine",
       "440"});
  RunResult refused = RunVlmtool({"wady2wav", gsm.string(), (dir_ / "gsm_back.wav").string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("coding 49 cannot be decoded"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace e2e
