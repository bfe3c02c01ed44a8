// The sample script's creature, blast, harbour, weapon and menu sounds, and
// those of the machines, the player's body and the screens between levels:
// short tones, noise bursts and chirps made here, each a Creative Voice file
// of one 8-bit block.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "sound_data.h"

namespace sampledata {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr uint8_t TIME_CONSTANT = 165;  // 1,000,000 / 91: about 10,989 Hz
const double RATE = 1000000.0 / (256 - TIME_CONSTANT);

using Samples = std::vector<double>;

// White noise from a fixed seed, so that the archive is the same every time.
class Noise {
 public:
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_ = 0x5EED1234u;
};

size_t frames_of(double seconds) { return static_cast<size_t>(seconds * RATE); }

// A tone whose frequency and level follow the functions of time (0..1).
Samples tone(double seconds, const std::function<double(double)>& hz, const std::function<double(double)>& level) {
  Samples out(frames_of(seconds));
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / static_cast<double>(out.size());
    phase += TWO_PI * hz(t) / RATE;
    out[i] = level(t) * std::sin(phase);
  }
  return out;
}

// Noise through a one-pole low-pass: `smooth` near 1 keeps only the rumble.
Samples noise(double seconds, double smooth, const std::function<double(double)>& level) {
  Samples out(frames_of(seconds));
  Noise n;
  double low = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / static_cast<double>(out.size());
    low = smooth * low + (1.0 - smooth) * n.next();
    out[i] = level(t) * low / std::sqrt(1.0 - smooth);
  }
  return out;
}

Samples mixed(const Samples& a, const Samples& b) {
  Samples out(std::max(a.size(), b.size()), 0.0);
  for (size_t i = 0; i < a.size(); ++i) out[i] += a[i];
  for (size_t i = 0; i < b.size(); ++i) out[i] += b[i];
  return out;
}

Samples joined(const Samples& a, const Samples& b) {
  Samples out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

double decay(double t, double rate) { return std::exp(-rate * t); }
// Rises over the first tenth, then falls away.
double swell(double t) { return std::min(1.0, t * 10.0) * (1.0 - t); }

Samples blast() {
  Samples crack = noise(0.9, 0.2, [](double t) { return 0.9 * decay(t, 9.0); });
  Samples rumble = noise(0.9, 0.97, [](double t) { return 0.8 * decay(t, 3.5); });
  return mixed(crack, rumble);
}

Samples splat() { return noise(0.25, 0.6, [](double t) { return 0.8 * decay(t, 6.0); }); }

Samples chirp(double from, double to, double seconds) {
  return tone(seconds, [=](double t) { return from + (to - from) * t; }, [](double t) { return 0.6 * swell(t); });
}

Samples bite() {
  return mixed(noise(0.12, 0.3, [](double t) { return 0.7 * decay(t, 12.0); }),
               tone(0.12, [](double) { return 180.0; }, [](double t) { return 0.4 * decay(t, 8.0); }));
}

Samples pop() {
  return tone(0.18, [](double t) { return 900.0 - 700.0 * t; }, [](double t) { return 0.7 * decay(t, 10.0); });
}

Samples cough() {
  Samples one = noise(0.16, 0.85, [](double t) { return 0.8 * swell(t); });
  return joined(joined(one, Samples(frames_of(0.06), 0.0)), one);
}

Samples hum() {
  return tone(0.5, [](double) { return 110.0; }, [](double) { return 0.35; });
}

Samples bark() {
  Samples one = mixed(tone(0.14, [](double t) { return 420.0 - 200.0 * t; }, [](double t) { return 0.6 * swell(t); }),
                      noise(0.14, 0.5, [](double t) { return 0.25 * swell(t); }));
  return joined(joined(one, Samples(frames_of(0.08), 0.0)), one);
}

Samples whine() {
  return tone(0.6, [](double t) { return 900.0 + 250.0 * std::sin(TWO_PI * 3.0 * t); },
              [](double t) { return 0.5 * swell(t); });
}

Samples heartbeat() {
  Samples thump = tone(0.1, [](double) { return 60.0; }, [](double t) { return 0.9 * decay(t, 6.0); });
  return joined(joined(thump, Samples(frames_of(0.12), 0.0)), thump);
}

Samples bell() {
  return mixed(tone(0.9, [](double) { return 440.0; }, [](double t) { return 0.5 * decay(t, 4.0); }),
               tone(0.9, [](double) { return 1108.7; }, [](double t) { return 0.2 * decay(t, 6.0); }));
}

Samples slosh() {
  return noise(0.45, 0.93, [](double t) { return 0.7 * std::fabs(std::sin(TWO_PI * 1.5 * t)); });
}

// A loop: its level is the same at both ends, so it repeats without a click.
Samples wind() { return noise(0.8, 0.95, [](double t) { return 0.4 + 0.15 * std::sin(TWO_PI * t); }); }

// The weapons: a crack of bright noise over a short low thump.
Samples gunshot(double seconds, double body) {
  return mixed(noise(seconds, 0.1, [](double t) { return 0.9 * decay(t, 14.0); }),
               noise(seconds, 0.95, [=](double t) { return body * decay(t, 6.0); }));
}

Samples tick() {
  return mixed(noise(0.05, 0.2, [](double t) { return 0.7 * decay(t, 30.0); }),
               tone(0.05, [](double) { return 2400.0; }, [](double t) { return 0.3 * decay(t, 25.0); }));
}

Samples ricochet() {
  return tone(0.3, [](double t) { return 2600.0 - 1400.0 * t; }, [](double t) { return 0.4 * decay(t, 5.0); });
}

Samples rocket() {
  return mixed(noise(0.7, 0.9, [](double t) { return 0.7 * swell(t); }),
               tone(0.7, [](double t) { return 220.0 - 90.0 * t; }, [](double t) { return 0.3 * swell(t); }));
}

Samples zap() {
  return tone(0.35, [](double t) { return 1500.0 + 900.0 * std::sin(TWO_PI * 12.0 * t); },
              [](double t) { return 0.5 * decay(t, 4.0); });
}

Samples whoosh() { return noise(0.3, 0.7, [](double t) { return 0.6 * swell(t); }); }

// Bright noise that stops at once: something cracks.
Samples crack() {
  return mixed(noise(0.18, 0.05, [](double t) { return 0.9 * decay(t, 22.0); }),
               noise(0.18, 0.9, [](double t) { return 0.4 * decay(t, 12.0); }));
}

// A crack with high rings that die at their own speeds: glass.
Samples glass() {
  Samples out = noise(0.5, 0.1, [](double t) { return 0.5 * decay(t, 10.0); });
  for (double hz : {2600.0, 3300.0, 4100.0}) {
    out = mixed(out, tone(0.5, [=](double) { return hz; }, [=](double t) { return 0.15 * decay(t, hz / 500.0); }));
  }
  return out;
}

// A sound pushed into a square, for the buzz of electricity and alarms.
Samples squared(Samples s, double drive) {
  for (double& v : s) v = std::clamp(v * drive, -0.45, 0.45);
  return s;
}

// A buzz with crackles that come and go.
Samples spark() {
  auto crackles = [](double t) { return std::sin(TWO_PI * 23.0 * t) > 0.3 ? 0.5 * decay(t, 9.0) : 0.0; };
  return mixed(squared(tone(0.3, [](double) { return 120.0; }, [](double t) { return decay(t, 5.0); }), 4.0),
               noise(0.3, 0.0, crackles));
}

Samples splash() {
  return mixed(noise(0.6, 0.75, [](double t) { return 0.8 * swell(t); }),
               noise(0.6, 0.2, [](double t) { return 0.3 * decay(t, 7.0); }));
}

Samples drip() {
  return tone(0.12, [](double t) { return 1800.0 - 1100.0 * t; }, [](double t) { return 0.6 * decay(t, 15.0); });
}

Samples alarm() {
  return squared(tone(0.8, [](double t) { return std::fmod(t * 8.0, 2.0) < 1.0 ? 880.0 : 660.0; },
                      [](double) { return 0.5; }),
                 3.0);
}

// A steady machine: the same level at both ends, so that it loops.
Samples motor() {
  Samples out = tone(0.6, [](double) { return 90.0; }, [](double) { return 0.3; });
  out = mixed(out, tone(0.6, [](double) { return 180.0; }, [](double) { return 0.15; }));
  return mixed(out, tone(0.6, [](double) { return 270.0; }, [](double) { return 0.1; }));
}

Samples thud() {
  return mixed(tone(0.15, [](double t) { return 90.0 - 40.0 * t; }, [](double t) { return 0.8 * decay(t, 12.0); }),
               noise(0.15, 0.9, [](double t) { return 0.5 * decay(t, 18.0); }));
}

// Three sung syllables, rising and falling: a voice saying something short.
Samples voice() {
  Samples out;
  for (double pitch : {220.0, 260.0, 190.0}) {
    auto sung = [=](double t) { return pitch * (1.0 + 0.03 * std::sin(TWO_PI * 6.0 * t)); };
    Samples syllable = tone(0.18, sung, [](double t) { return 0.45 * swell(t); });
    Samples overtone = tone(0.18, [=](double t) { return 3.0 * sung(t); }, [](double t) { return 0.12 * swell(t); });
    syllable = mixed(syllable, overtone);
    out = joined(joined(out, syllable), Samples(frames_of(0.04), 0.0));
  }
  return out;
}

// Four rising notes.
Samples fanfare() {
  Samples out;
  for (double hz : {523.25, 659.25, 783.99, 1046.5}) {
    Samples note = tone(0.16, [=](double) { return hz; }, [](double t) { return 0.45 * decay(t, 3.0); });
    Samples octave = tone(0.16, [=](double) { return 2.0 * hz; }, [](double t) { return 0.15 * decay(t, 5.0); });
    out = joined(out, mixed(note, octave));
  }
  return out;
}

// Rings that belong to no scale over a click: metal struck.
Samples clank() {
  Samples out = noise(0.3, 0.3, [](double t) { return 0.5 * decay(t, 40.0); });
  for (double hz : {540.0, 1310.0, 2250.0}) {
    out = mixed(out, tone(0.3, [=](double) { return hz; }, [](double t) { return 0.25 * decay(t, 11.0); }));
  }
  return out;
}

}  // namespace

void add_game_sounds(GroupWriter& grp) {
  struct Made {
    const char* name;
    Samples samples;
  };
  const Made made[] = {
      {"BLAST.VOC", blast()},
      {"SPLAT.VOC", splat()},
      {"MITESPOT.VOC", chirp(600.0, 1800.0, 0.2)},
      {"MITEBITE.VOC", bite()},
      {"MITEPOP.VOC", pop()},
      {"SPORSPOT.VOC", chirp(300.0, 200.0, 0.3)},
      {"SPORCOUG.VOC", cough()},
      {"WICKSPOT.VOC", chirp(1200.0, 700.0, 0.25)},
      {"WICKHUM.VOC", hum()},
      {"HOUNSPOT.VOC", chirp(250.0, 500.0, 0.3)},
      {"HOUNBARK.VOC", bark()},
      {"HOUNWHIN.VOC", whine()},
      {"HEARTBT.VOC", heartbeat()},
      {"BELLTOLL.VOC", bell()},
      {"JARSLOSH.VOC", slosh()},
      {"WIND.VOC", wind()},
      {"PISTOL.VOC", gunshot(0.3, 0.5)},
      {"SHOTGUN.VOC", gunshot(0.6, 0.9)},
      {"TICK.VOC", tick()},
      {"RICOCHET.VOC", ricochet()},
      {"ROCKET.VOC", rocket()},
      {"ZAP.VOC", zap()},
      {"WHOOSH.VOC", whoosh()},
      {"CRACK.VOC", crack()},
      {"GLASS.VOC", glass()},
      {"SPARK.VOC", spark()},
      {"SPLASH.VOC", splash()},
      {"DRIP.VOC", drip()},
      {"ALARM.VOC", alarm()},
      {"MOTOR.VOC", motor()},
      {"THUD.VOC", thud()},
      {"VOICE.VOC", voice()},
      {"FANFARE.VOC", fanfare()},
      {"CLANK.VOC", clank()},
  };
  for (const Made& m : made) grp.add(m.name, mono_voc_file(TIME_CONSTANT, m.samples));
}

}  // namespace sampledata
