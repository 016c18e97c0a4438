// The commands that the later stage nodes attach to the player record: a
// command entry (a behaviour object) is a routine table {start routine,
// per-frame routine} of the program's and the command's parameters. A
// node's first-track entry runs while the record plays its approach, its
// second-track entry from the firing spot's track on. Which commands a
// route uses and their parameters come with a ROM set; these are the set's
// own, one pair of each family to a node.
#include <initializer_list>

#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

// A command entry: its routine table and its parameter words.
u32 entry(guest_image& img, u32 start, u32 frame, std::initializer_list<u32> words) {
  const u32 table = img.alloc(8);
  img.w32(table + 0, start);
  img.w32(table + 4, frame);
  const u32 e = img.alloc(4 + 4 * u32(words.size()));
  img.w32(e, table);
  u32 at = e + 4;
  for (u32 w : words) {
    img.w32(at, w);
    at += 4;
  }
  return e;
}

constexpr u32 kEnd = 0xFFFFu;  // ends a track list
constexpr u32 kNone = 0xFFFFFFFFu;

// The commands' routines: behaviours of the record (track lists, moves,
// target poses, trigger waits, end-pose aiming, path tracks, the wrappers
// and installers), and the pose commands (poses on a pool object, on
// placement table entries, eased in, blended between two entries, turned
// toward a designated target, the bob commands).
constexpr u32 kListStart = 0x800A2010u, kListFrame = 0x800A207Cu;
constexpr u32 kLinearStart = 0x800A2158u, kLinearFrame = 0x800A21B4u;
constexpr u32 kPoseStart = 0x800A2370u, kPoseFrame = 0x800A25BCu;
constexpr u32 kNothing = 0x800A2760u, kShiftedFrame = 0x800A2768u, kTriggerWait = 0x800A27DCu;
constexpr u32 kAimStartIdle = 0x800A28FCu, kAimFrame = 0x800A2944u, kAimStartSegment = 0x800A2B74u;
constexpr u32 kAimedStep = 0x800A2BBCu;
constexpr u32 kStartAtEnd = 0x800A3004u, kStartAtEndMirror = 0x800A301Cu;
constexpr u32 kRestartTrack = 0x800A3064u, kStartAtFrame1 = 0x800A3080u;
constexpr u32 kPathStartA = 0x800A3110u, kPathFrameA = 0x800A3330u;
constexpr u32 kPathStartB = 0x800A36E8u, kPathFrameB = 0x800A393Cu;
constexpr u32 kWrapStart1 = 0x800A3D70u, kWrapFrame1 = 0x800A3D9Cu;
constexpr u32 kWrapStart2 = 0x800A3E20u, kWrapFrame2 = 0x800A3E4Cu;
constexpr u32 kWrapStart3 = 0x800A3ED0u, kWrapFrame3 = 0x800A3EECu;
constexpr u32 kInstallPath = 0x800A3F70u, kInstallCountClear = 0x800A4014u;
constexpr u32 kInstallCountIdle = 0x800A4044u, kInstallCountSegment = 0x800A4070u;
constexpr u32 kEmptyFrame = 0x800A409Cu;
constexpr u32 kBobApproach = 0x800A4DD8u, kBobDropSound = 0x800A5124u, kBobDrop = 0x800A5300u;
constexpr u32 kPlacedStart = 0x800A60E4u, kPlacedStartCleared = 0x800A610Cu, kCounterStart = 0x800A6138u;
constexpr u32 kCountedTrack = 0x800A6150u, kPlacedPose = 0x800A61C8u;
constexpr u32 kPlacedStartAtEnd = 0x800A62F0u, kPlacedPoseAtEnd = 0x800A6324u;
constexpr u32 kPlacedStart2 = 0x800A6458u, kPlacedPose2 = 0x800A66C8u;
constexpr u32 kEasedStart = 0x800A6A4Cu, kEasedPose = 0x800A6C14u;
constexpr u32 kBlendStart = 0x800A6CB0u, kBlendGrowing = 0x800A6D2Cu, kBlendEased = 0x800A6EB8u;
constexpr u32 kTurnStart = 0x800A7044u, kTurnPose = 0x800A72E0u;

// The constants these routines read: the Q14 matrix entries' factors, the
// offset vectors of their end points, the motion step's terms (phase and
// travel scales, spring, damping and drag, the thresholds of the compiler's
// single-to-unsigned conversion, the sine curve, the push-up and the bob's
// damping), the sway model's bob divisors, and the movement sound's
// factors. Their values come with a ROM set; these are plausible.
constexpr u32 kMatrixFactors[] = {0x802C1340u, 0x802C1344u, 0x802C1350u, 0x802C1354u, 0x802C1358u, 0x802C135Cu,
                                  0x802C1368u, 0x802C1370u, 0x802C1378u, 0x802C13BCu, 0x802C13D0u, 0x802C13D4u,
                                  0x802C13D8u, 0x802C13DCu, 0x802C13E0u, 0x802C13E4u, 0x802C13E8u};
constexpr u32 kOffsetVectors[] = {0x802C34FCu, 0x802C3508u, 0x802C3520u, 0x802C354Cu, 0x802C3558u,
                                  0x802C3564u, 0x802C3570u, 0x802C357Cu, 0x802C3588u, 0x80135A90u};
struct constant {
  u32 at;
  float value;
};
constexpr constant kMotionTerms[] = {
    {0x802C137Cu, 1.0f},           // phase units per phase rate
    {0x802C1380u, 0.125f},         // spring
    {0x802C1384u, 0.5f},           // damping of the rate difference
    {0x802C1388u, 2147483648.0f},  // conversion threshold of the phase step
    {0x802C138Cu, 0.0625f},        // drag on the travel rate's square
    {0x802C1390u, 1.0f},           // travel units per travel rate
    {0x802C1394u, 2147483648.0f},  // conversion threshold of the travel step
    {0x802C1398u, 16384.0f},       // the sine entry's divisor (Q14)
    {0x802C139Cu, 256.0f},         // the sine curve's amplitude
    {0x802C13A0u, 0.5f},           // push-up factors
    {0x802C13A4u, 0.25f},
    {0x802C13A8u, 0.125f},
    {0x802C13ACu, 2.0f},  // push-up divisors
    {0x802C13B0u, 4.0f},
    {0x802C13B4u, 1.0f},   // constant pull
    {0x802C13B8u, 0.75f},  // the bob rate's damping below the curve
    {0x802C1360u, 4.0f},   // the sway model's bob divisors
    {0x802C1364u, 4.0f},
    {0x802C136Cu, 4.0f},
    {0x802C1374u, 4.0f},
    {0x802C13C0u, 64.0f},  // phase rate to the movement sound's parameter
    {0x802C13C4u, 64.0f},
    // The aimed step's aim steering: the target's x and y angle
    // conversions (angle x 32768 / pi, less 2^31 from 2^31 on), the rate's
    // damping, the dead zone and radius (angle units), the gain and the
    // ease weight's unit.
    {0x802BFD80u, 32768.0f},
    {0x802BFD84u, 3.14159274f},
    {0x802BFD88u, 2147483648.0f},
    {0x802BFD8Cu, 32768.0f},
    {0x802BFD90u, 3.14159274f},
    {0x802BFD94u, 2147483648.0f},
    {0x802BFD98u, 0.875f},
    {0x802BFD9Cu, 16.0f},
    {0x802BFDA0u, 8.0f},
    {0x802BFDA4u, 0.125f},
    {0x802BFDA8u, 1.0f},
    // The same for the aimed step on a base pose: its aim steering, and
    // the scales of its two placements (their angle conversions below).
    {0x802BFD1Cu, 1.0f / 16384.0f},
    {0x802BFD20u, 32768.0f},
    {0x802BFD24u, 3.14159274f},
    {0x802BFD28u, 2147483648.0f},
    {0x802BFD2Cu, 32768.0f},
    {0x802BFD30u, 3.14159274f},
    {0x802BFD34u, 2147483648.0f},
    {0x802BFD38u, 0.875f},
    {0x802BFD3Cu, 16.0f},
    {0x802BFD40u, 8.0f},
    {0x802BFD44u, 0.125f},
    {0x802BFD48u, 1.0f},
    // The rotation built in single precision: a 16-bit angle times pi /
    // 32768 in radians, each element times 16384 into Q14.
    {0x802BFB60u, 3.14159274f},
    {0x802BFB64u, 32768.0f},
    {0x802BFB68u, 16384.0f},
};

// The pose routines the commands reach: each pose placed on a pool
// object, eased in, placed on a parent pose or blended between two poses
// has its Q14 scale and four angle conversions (angle x 32768 / pi, less
// 2^31 from 2^31 on); the blends' weight constants: the eased-in pose's
// and the growing blend's unit, and the eased blend's span cap of 80
// frames, its weight from frame 80 on (1), its mid-point 0.5, the second
// half's 2 and 1, the first half's factor 0.5 and its unit: a weight of 2t²
// below t = 1/2 and 1 - 2(1 - t)² above.
constexpr u32 kPoseFrames[] = {0x802BFB8Cu, 0x802BFBC0u, 0x802BFBF8u, 0x802BFC2Cu,
                               0x802BFC60u, 0x802BFC98u, 0x802BFCCCu, 0x802BFD4Cu};
constexpr constant kBlendWeights[] = {
    {0x802BFBF4u, 1.0f}, {0x802BFC94u, 1.0f}, {0x802BFD00u, 80.0f}, {0x802BFD04u, 1.0f}, {0x802BFD08u, 0.5f},
    {0x802BFD0Cu, 2.0f}, {0x802BFD10u, 1.0f}, {0x802BFD14u, 0.5f},  {0x802BFD18u, 1.0f},
};

}  // namespace

void put_record_command_constants(guest_image& img) {
  for (u32 at : kPoseFrames) {
    img.wf(at, 1.0f / 16384.0f);
    for (u32 k = 0; k < 4; ++k) {
      img.wf(at + 4 + 12 * k, 32768.0f);
      img.wf(at + 8 + 12 * k, 3.14159274f);
      img.wf(at + 12 + 12 * k, 2147483648.0f);
    }
  }
  for (const constant& c : kBlendWeights) img.wf(c.at, c.value);
  for (u32 at : kMatrixFactors) img.wf(at, 1.0f / 16384.0f);
  // Each end point lies 256 units ahead of its pose.
  for (u32 at : kOffsetVectors) {
    img.w32(at + 0, 0);
    img.w32(at + 4, 0);
    img.w32(at + 8, 256);
  }
  for (const constant& c : kMotionTerms) img.wf(c.at, c.value);
}

u32 record_command_nodes() { return 16; }

// The pair of command entries of later node `i` (first-track, second-track).
// The spot's end pose (the firing spot track's last frame) is the target of
// the moves; the placement entries are those of the table in RAM.
record_command_pair record_commands(guest_image& img, u32 i, u32 id_at, u32 key) {
  const u32 x = 192, y = u32(-192), z = u32(-512);  // the firing spot's end
  switch (i) {
    case 0:
      // The approach once more as a track list; then the move to a target
      // pose.
      return {entry(img, kListStart, kListFrame, {kPlayerApproachTrack, kEnd}),
              entry(img, kPoseStart, kPoseFrame, {x, y, z, 0, 0x0400, 0})};
    case 1:
      // A straight move of 30 frames to the spot's end pose; then the
      // trigger wait on the spot's track, watching the node's own object.
      return {entry(img, kLinearStart, kLinearFrame, {30, x, y, z, 0, 0x0400, 0}),
              entry(img, kNothing, kTriggerWait, {kPlayerSpotTrack, key})};
    case 2:
      // The end pose aimed at the node's object, then the aimed step.
      return {entry(img, kAimStartIdle, kAimFrame, {id_at}), entry(img, kAimStartSegment, kAimedStep, {id_at})};
    case 3:
      // The wrappers of the poses on a pool object (member 0, the head).
      return {entry(img, kWrapStart1, kWrapFrame1, {id_at, 0}), entry(img, kWrapStart2, kWrapFrame2, {id_at, 0})};
    case 4:
      // The counted track; the second track placed by placement entry 0.
      return {entry(img, kCounterStart, kCountedTrack, {}), entry(img, kPlacedStart2, kPlacedPose2, {0})};
    case 5:
      // The track placed by entry 1; the second track on entry 0, turned
      // toward what the node's object designates from its frame 5 on.
      return {entry(img, kPlacedStart, kPlacedPose, {1}), entry(img, kTurnStart, kTurnPose, {0, id_at, 5})};
    case 6: {
      // The placed track with its counter cleared, posed as at its end; the path track (the
      // spot's track) with one cue at path frame 5 that opens the spot's
      // track from the approach's end.
      const u32 path = entry(img, kPathStartA, kPathFrameA,
                             {kPlayerSpotTrack, 5, kPlayerSpotTrack, 0, u32(-160), u32(-512), 0, 0, 0, 0, 0});
      return {entry(img, kPlacedStartCleared, kPlacedPoseAtEnd, {2}), path};
    }
    case 7: {
      // The placed track started at its end; the path track with its
      // alternate path and the node's object watched, its cue list empty.
      const u32 path =
          entry(img, kPathStartB, kPathFrameB, {kPlayerSpotTrack, kPlayerApproachTrack, id_at, 0, 0, 0, 0, 0});
      return {entry(img, kPlacedStartAtEnd, kPlacedPose, {3}), path};
    }
    case 8:
      // The pose on the node's object eased in from the start pose; the
      // start at the track's end with the track positioning wrapper.
      return {entry(img, kEasedStart, kEasedPose, {id_at, 0}), entry(img, kStartAtEnd, kWrapFrame3, {})};
    case 9:
      // The blend from placement entry 0 to entry 1, growing; the start at
      // frame 1 of the track.
      return {entry(img, kBlendStart, kBlendGrowing, {0, 1, x, y, z, 0, 0x0400, 0}),
              entry(img, kStartAtFrame1, kWrapFrame3, {})};
    case 10:
      // The same blend eased; the start at the track's end, mirrored.
      return {entry(img, kBlendStart, kBlendEased, {1, 0, x, y, z, 0, 0x0400, 0}),
              entry(img, kStartAtEndMirror, kWrapFrame3, {})};
    case 11:
      // The counter set and the track positioning wrapper; the start at the
      // track's end and the shifted track.
      return {entry(img, kWrapStart3, kWrapFrame3, {}), entry(img, kStartAtEnd, kShiftedFrame, {})};
    case 12:
      // The track restarted with a frame count of 30, nothing more per
      // frame; the shifted track.
      return {entry(img, kRestartTrack, kEmptyFrame, {30}), entry(img, kNothing, kShiftedFrame, {})};
    case 13:
      // The bob command: lead 0, 40 frames, approaching the end pose (its
      // sway model installed); the bob's drop with its sound, the largest
      // counter value cleared, the sway model's second form installed.
      return {entry(img, kInstallPath, kBobApproach, {0, 40}), entry(img, kInstallCountClear, kBobDropSound, {1})};
    case 14:
      // The count from the first entry, then from the segment's entry, with
      // the bob's drop.
      return {entry(img, kInstallCountIdle, kBobDrop, {2}), entry(img, kInstallCountSegment, kBobDrop, {1})};
    default:
      // The last node attaches nothing: the record's own track steps.
      return {kNone, kNone};
  }
}

}  // namespace demo
