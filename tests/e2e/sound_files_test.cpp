// Sound files made by other programs and by vlmtool: WAVE codings written
// by sox, MP3 written by lame and wrapped in WAVE here, a Vorbis file from
// the system's sound theme, and the tool's own encodings, each decoded the
// way the player decodes voices and effects. Tests that need sox, lame or
// the sound theme skip without them (scripts/install-deps.sh installs them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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

// MPEG audio in a WAVE file as the era's encoders wrote it: format 0x55
// with the MPEGLAYER3WAVEFORMAT fields (ID 1, padding flags, a nominal
// block size, one frame per block, the codec delay).
vellum::Bytes Mp3InWave(const vellum::Bytes& mp3, int channels, int rate) {
  using vellum::AppendLE16;
  using vellum::AppendLE32;
  vellum::Bytes fmt;
  AppendLE16(fmt, 0x55);
  AppendLE16(fmt, uint16_t(channels));
  AppendLE32(fmt, uint32_t(rate));
  AppendLE32(fmt, 16000);  // average bytes per second: 128 kbit/s
  AppendLE16(fmt, 1);      // block align
  AppendLE16(fmt, 0);      // bits per sample
  AppendLE16(fmt, 12);     // extra bytes
  AppendLE16(fmt, 1);      // MPEGLAYER3_ID_MPEG
  AppendLE32(fmt, 2);      // MPEGLAYER3_FLAG_PADDING_OFF
  AppendLE16(fmt, 417);
  AppendLE16(fmt, 1);
  AppendLE16(fmt, 1393);
  vellum::Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  AppendLE32(file, uint32_t(fmt.size()));
  file.insert(file.end(), fmt.begin(), fmt.end());
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  AppendLE32(file, uint32_t(mp3.size()));
  file.insert(file.end(), mp3.begin(), mp3.end());
  if (mp3.size() & 1) file.push_back(0);
  vellum::StoreLE32(file.data() + 4, uint32_t(file.size() - 8));
  return file;
}

// The largest difference between two sample runs of the same length.
int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  int most = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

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

TEST_F(SoxFiles, GsmVoicesDecodeAsSoxDecodesThem) {
  // sox writes GSM 6.10 in Microsoft's 65-byte blocks; its decoding goes
  // through the same library, so ours must give the same samples.
  struct Case {
    int rate;
    const char* seconds;  // 0.55 s ends inside a block, which sox fills up
  };
  for (const Case& c : {Case{8000, "1"}, Case{8000, "0.55"}, Case{11025, "0.3"}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + c.seconds + " s");
    fs::path source = dir_ / "gsm_source.wav", coded = dir_ / "gsm.wav";
    Sox({"-n", "-r", std::to_string(c.rate), "-c", "1", "-b", "16", source.string(), "synth",
         c.seconds, "sine", "300", "sine", "1200", "vol", "0.7"});
    Sox({source.string(), "-e", "gsm-full-rate", coded.string()});
    const PcmClip ours = DecodeWaveFile(coded);
    const PcmClip sox = SoxDecoding(coded);
    EXPECT_EQ(ours.rate, c.rate);
    EXPECT_EQ(ours.channels, 1);
    EXPECT_EQ(ours.samples.size() % 320, 0u);
    ASSERT_EQ(ours.samples.size(), sox.samples.size());
    EXPECT_TRUE(SameSamples(ours.samples, sox.samples));
    EXPECT_GT(Rms(ours.samples), 0.5 * Rms(DecodeWaveFile(source).samples));
  }
}

TEST_F(SoxFiles, Mp3VoicesDecodeAsLameDecodesThem) {
  const std::string lame = FindProgram("lame");
  if (lame.empty()) GTEST_SKIP() << "lame is not installed (scripts/install-deps.sh installs it)";
  // The bit rate leaves room in a frame for lame's tag, which it leaves
  // out where it does not fit.
  auto encode = [&](const fs::path& wav, const fs::path& mp3, bool tag, const char* kbps = "64") {
    std::vector<std::string> args{"--quiet", "-b", kbps};
    if (!tag) args.push_back("-t");  // no Xing/LAME frame, as the era's encoders wrote
    args.insert(args.end(), {wav.string(), mp3.string()});
    RunResult r = e2e::Run(lame, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  };
  auto wrap = [&](const fs::path& mp3, int channels, int rate) {
    fs::path wave = dir_ / "mp3.wav";
    auto bytes = vellum::ReadWholeFile(mp3);
    EXPECT_TRUE(bytes);
    EXPECT_TRUE(
        vellum::WriteFileAtomic(wave, Mp3InWave(bytes.value_or(vellum::Bytes{}), channels, rate)));
    return DecodeWaveFile(wave);
  };
  auto lameDecoding = [&](const fs::path& mp3) {
    fs::path out = dir_ / "lame_decoded.wav";
    RunResult r = e2e::Run(lame, {"--quiet", "--decode", mp3.string(), out.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return DecodeWaveFile(out);
  };
  auto source = [&](int channels, int rate, const char* name) {
    fs::path path = dir_ / name;
    Sox({"-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16",
         path.string(), "synth", "1", "sine", "440", "sine", "660", "vol", "0.5"});
    return path;
  };

  struct Case {
    int channels, rate;  // MPEG-2 (voices), MPEG-1, MPEG-2.5
    const char* kbps;
  };
  for (const Case& c : {Case{1, 22050, "64"}, Case{2, 44100, "128"}, Case{1, 8000, "24"}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.rate) + " Hz");
    const fs::path wav = source(c.channels, c.rate, "mp3_source.wav");
    const fs::path mp3 = dir_ / "voice.mp3";
    // With lame's own tag both decoders trim the codec's delay and padding:
    // the same frames, each within 1 (the two round the synthesis apart).
    encode(wav, mp3, true, c.kbps);
    const PcmClip ours = wrap(mp3, c.channels, c.rate);
    const PcmClip reference = lameDecoding(mp3);
    EXPECT_EQ(ours.rate, c.rate);
    EXPECT_EQ(ours.channels, c.channels);
    ASSERT_EQ(ours.samples.size(), reference.samples.size());
    EXPECT_EQ(ours.Frames(), size_t(c.rate));
    EXPECT_LE(MaxDifference(ours.samples, reference.samples), 1);

    // Without it nothing tells the decoder to trim: the decoder's delay of
    // 529 frames stays in front, and lame, which knows its own decoder,
    // leaves it out. (Frames without a tag are what old voices hold.)
    encode(wav, mp3, false, c.kbps);
    const PcmClip untagged = wrap(mp3, c.channels, c.rate);
    const PcmClip untaggedReference = lameDecoding(mp3);
    ASSERT_EQ(untagged.Frames(), untaggedReference.Frames() + 529);
    const std::vector<int16_t> afterDelay(untagged.samples.begin() + 529 * c.channels,
                                          untagged.samples.end());
    EXPECT_LE(MaxDifference(afterDelay, untaggedReference.samples), 1);
  }

  // A stream that turns from mono to stereo part way keeps its mono part:
  // the stereo frames cannot go into a mono clip.
  const fs::path mono = dir_ / "mono.mp3", stereo = dir_ / "stereo.mp3";
  encode(source(1, 22050, "mono.wav"), mono, false);
  encode(source(2, 22050, "stereo.wav"), stereo, false);
  const PcmClip monoAlone = wrap(mono, 1, 22050);
  auto monoBytes = vellum::ReadWholeFile(mono), stereoBytes = vellum::ReadWholeFile(stereo);
  ASSERT_TRUE(monoBytes && stereoBytes);
  vellum::Bytes joined = *monoBytes;
  joined.insert(joined.end(), stereoBytes->begin(), stereoBytes->end());
  ASSERT_TRUE(vellum::WriteFileAtomic(dir_ / "joined.mp3", joined));
  const PcmClip both = wrap(dir_ / "joined.mp3", 1, 22050);
  EXPECT_EQ(both.channels, 1);
  EXPECT_TRUE(both.samples == monoAlone.samples);
}

TEST_F(SoxFiles, GsmAndMp3VoicesSoundInTheGame) {
  // A voice in each coding in vg_wav1.vlm, started by `cv` on the first
  // idle pass (t = 30 ms), heard in the headless mix for as long as it
  // lasts and no longer.
  const std::string lame = FindProgram("lame");
  if (lame.empty()) GTEST_SKIP() << "lame is not installed (scripts/install-deps.sh installs it)";
  fs::path source = dir_ / "voice_source.wav", gsm = dir_ / "voice_gsm.wav",
           mp3 = dir_ / "voice.mp3";
  Sox({"-n", "-r", "8000", "-c", "1", "-b", "16", source.string(), "synth", "0.5", "sine", "440",
       "vol", "0.5"});
  Sox({source.string(), "-e", "gsm-full-rate", gsm.string()});
  Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", source.string(), "synth", "0.5", "sine", "440",
       "sine", "660", "vol", "0.5"});
  RunResult encoded = e2e::Run(lame, {"--quiet", source.string(), mp3.string()});
  ASSERT_EQ(encoded.exitCode, 0) << encoded.err;

  struct Case {
    const char* what;
    vellum::Bytes entry;
  };
  const Case cases[] = {
      {"GSM 6.10", vellum::ReadWholeFile(gsm).value()},
      {"MPEG Layer-3", Mp3InWave(vellum::ReadWholeFile(mp3).value(), 2, 44100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PcmClip voice = vellum::DecodeWaveEntry(c.entry).value();
    Game game(std::map<std::string, std::string>{{"main", "*cv voice1\n"}});
    game.AddEntries("vg_wav1.vlm", {{"VOICE1", c.entry}});
    fs::path out = game.File("mix.wav");
    RunResult r = game.Play("1000 quit\n", {"--audio-out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const PcmClip mix = DecodeWaveFile(out);
    ASSERT_EQ(mix.rate, 44100);
    // The mix is stereo at 44.1 kHz: the voice's frames at that rate.
    const size_t start = 44100 * 30 / 1000;
    const size_t frames = voice.Frames() * 44100 / size_t(voice.rate);
    ASSERT_GT(mix.Frames(), start + frames + 4410);
    auto part = [&](size_t from, size_t to) {
      return std::vector<int16_t>(mix.samples.begin() + ptrdiff_t(2 * from),
                                  mix.samples.begin() + ptrdiff_t(2 * to));
    };
    EXPECT_EQ(Rms(part(0, start)), 0);
    EXPECT_GT(Rms(part(start, start + frames)), 0.5 * Rms(voice.samples));
    EXPECT_EQ(Rms(part(start + frames + 2, mix.Frames())), 0);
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

  // A coding the player cannot convert (here DSP Group TrueSpeech, 0x22)
  // is named as such, not taken for damage.
  fs::path gsm = dir_ / "gsm.wav", unknown = dir_ / "truespeech.wav";
  Sox({"-n", "-r", "8000", "-c", "1", "-e", "gsm-full-rate", gsm.string(), "synth", "0.2", "sine",
       "440"});
  vellum::Bytes bytes = vellum::ReadWholeFile(gsm).value();
  ASSERT_EQ(vellum::LoadLE16(&bytes[20]), 0x31);
  vellum::StoreLE16(&bytes[20], 0x22);
  ASSERT_TRUE(vellum::WriteFileAtomic(unknown, bytes));
  RunResult refused = RunVlmtool({"wady2wav", unknown.string(), (dir_ / "back.wav").string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("coding 34 cannot be decoded"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace e2e
