// Every call a family's tests make of a routine whose range the program's
// routine ranges give is held to that range under the charging rule of
// guest/README.md ("Charging the budget"), on whatever path the test takes.
//
// Each entry of a written routine runs through `measured`, which keeps the
// routine's own charge: the guest time from its entry to its exit less what
// the routines it enters (calls, tail jumps, interrupts) take, with the
// calls it makes, its multiplies and divides. A call's 4 is the caller's: 2
// for its jal pair, 2 for the callee's return. So a path of I instructions
// with k calls or jumps, m multiplies and d divides charges
//   own = I - 2 + 2k + 3m + 35d
// (a tail jump's pair is in I and has no return of its own, a computed jump
// likewise: the core tells of each, so that it counts among the k whatever it
// reaches, a routine, a stub or a test's host stand-in, and what runs after
// it is not the routine's). The rule then asks:
//   - of a routine that runs straight through its range (`kStraightRoutines`):
//     I = N, the count of its range, on every call that returns;
//   - of any other: I <= N on every stretch of its path between two passes of
//     its loops (no instruction runs twice between two back edges), a loop
//     pass being what g::loop or g::tick marks; a stretch that holds p passes
//     charged at once (a delay loop) may take p N.
// A routine whose description gives no length of its own is held to the
// words up to the next routine's start (the routine ranges give that too).
// A call that ends in an unwind (a stub returning straight to the test) is
// cut short: its last stretch is held to N without the return. A routine
// that leaves by its own eret (an exception handler, back to the code its
// exception stopped) has no return pair: the eret is its last word, charged
// by itself.
//
// A routine that ends by jumping to code past its own range (a switch's
// case, whose jump goes to the return the switch's cases share, in the
// last case's range) runs those words too: they are held with its range
// (`kRunsInto`), N being its range's count and theirs. An entry that the
// routine ranges give as a routine of its own (a case block that the
// program writes as an entry of the routine it lies in) is held as that
// routine: to its range, and the words it runs into.
//
// A routine that charges by address (gx::stretch, gx::exit_stretch,
// gx::loop_stretch) is held to the stretches it names, each call's jal pair
// (at its return address less 8) among them: every stretch lies inside
// the routine's registered range, no word is named twice between two loop
// passes, a call that returns has run exactly the words its stretches
// hold, and a routine listed straight names its whole range without a gap.
//
// From below, every word of the range is accounted for on every path that
// enters at the routine's start and returns: a word the path does not run
// is one a decision it took leaves out, and the path says so (gx::skips,
// by count or by address). So a call of a routine that charges by count
// that returns holds
//   I + S = N + R,
// S the words it declared left out, R the words its loop passes ran once
// more than the range holds them (each gx::loop_pass states its pass's
// words; a pass marked without them, g::loop or g::tick, states none), N as
// above; a path that declares nothing has run the whole range. Each pass
// between two marks of the same loop (two gx::loop_pass of the same words,
// nothing marked between them) runs its pass's words less what it declares
// left out. A call that charges by address names or declares every word of
// its range: the words its stretches and jal pairs name on any of its
// passes, with the stretches it declares left out (and as many words as it
// declares by count, and a pair for each tail jump it made), are its whole
// range. The routines whose charges are still to be mended to this are
// listed apart (`kNotHeldFromBelow`) and held from above only. A routine
// whose paths leave out words they do not declare may be held by its
// places instead (`kHeldByPlaces`): every call that enters at its start and
// returns records what it charged at each place of the sources, and the
// places of all the calls of the guest tests, with the calls' pairs and
// the return's, must be its range's words (tools/charge_held adds them up
// over the test programs; see `place_record`).
//
// A call of a routine that charges by count, entered at its start and cut
// short by an unwind while a call it made was open (a stub returning
// straight to the test, or a routine that never returns and is left so), is
// held from below up to that call: every word from its start to the call's
// delay slot was run or declared left out on the way, so
//   I + S - R >= (site + 8 - start) / 4,
// S and R as above (a word past the call that a decision before it left
// out counts too, hence the bound). A call one of whose loop passes stated
// no words (g::loop, g::tick) does not hold so: its passes' words are not
// known. A routine that never returns is held so on every path its tests
// run.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/irq.h"
#include "core/registry.h"
#include "core/registry_hook.h"
#include "core/runtime.h"
#include "core/testing/guest_fixture.h"
#include "guest/gx.h"
#include "guest/testing/lump_check.h"
#include "guest/testing/call_site_check.h"
#include "guest/testing/routine_ranges.h"

namespace charge_check {

// Routines without a decision in their range: each call that returns runs
// every instruction of it once.
inline constexpr u32 kStraightRoutines[] = {
    0x800098D0u, 0x8009BF0Cu, 0x800CF960u, 0x80024644u, 0x80025434u, 0x800255A0u, 0x800C7060u, 0x800C72B4u, 0x800C7380u,
    0x800C7BA0u, 0x800C7D2Cu, 0x800C81CCu, 0x800C82C0u, 0x800C82E4u, 0x800C9A00u, 0x800C9A18u, 0x800C9A98u, 0x800C9AB0u,
    0x800C9B30u, 0x800C9B48u, 0x800C9B58u, 0x800C9B64u, 0x800C9B78u, 0x800C9BC0u, 0x800C9BFCu, 0x800C9D48u, 0x800C9D60u,
    0x800C9D80u, 0x800C9DA4u, 0x800C9DACu, 0x800C9DB4u, 0x800C9DC4u, 0x800C9EDCu, 0x800C9EECu, 0x800C9EFCu, 0x800C9F58u,
    0x800CA2FCu, 0x8006FBB4u, 0x8007D204u, 0x8007DB24u, 0x8007FB98u, 0x80098244u, 0x8009858Cu, 0x800985C0u, 0x8009A150u,
    0x8009A17Cu, 0x8009A714u, 0x8009AA7Cu, 0x8009C670u, 0x8009CB8Cu, 0x800B3EA0u, 0x800C8594u, 0x800C8C30u, 0x800CA728u,
    0x800CA730u, 0x800CA738u, 0x800CAA1Cu, 0x800CAD6Cu, 0x800CADA8u, 0x800D5C5Cu, 0x800D5C7Cu, 0x800FDE54u, 0x800FDE74u,
    0x800961C8u, 0x800961ECu, 0x800CDC40u, 0x800E4A0Cu, 0x800E4A28u, 0x800E4A48u, 0x800E4A64u, 0x8009EBA8u, 0x800BA198u,
    0x800BA1A8u, 0x800BA5FCu, 0x800D14F8u, 0x800D150Cu, 0x800D1520u, 0x800D1550u, 0x800D17C8u, 0x80014E10u, 0x800BB67Cu,
    0x800BB900u, 0x800BA46Cu, 0x800BA4A0u, 0x800BA4ECu, 0x800BA51Cu, 0x800BE680u, 0x800BD6C4u, 0x800BD6DCu, 0x800BD6F4u,
    0x800BD70Cu, 0x800D257Cu, 0x80029F64u, 0x800D15C4u, 0x800D15E4u, 0x800D1604u, 0x800D1624u, 0x800D1670u, 0x80012FE4u,
    0x80013004u, 0x80013028u, 0x8001303Cu, 0x800B751Cu, 0x800343E0u, 0x800DD788u, 0x800DD7ACu, 0x800DD7D8u, 0x800DD7FCu,
    0x80026804u, 0x800B0008u, 0x800D2E44u, 0x800D2E9Cu, 0x80119870u, 0x8011988Cu, 0x801198A8u, 0x801198C4u, 0x801198E0u,
    0x801198F0u, 0x80119904u, 0x80119918u, 0x8011992Cu, 0x80119940u, 0x80119954u, 0x80119968u, 0x8011997Cu, 0x80119984u,
    0x801199BCu, 0x801199C4u, 0x801199D4u, 0x80119A14u, 0x80115404u, 0x8011540Cu, 0x80115418u, 0x8011545Cu, 0x80115474u,
    0x80115520u, 0x80115540u, 0x80115560u, 0x801160F4u, 0x8011613Cu, 0x80116184u, 0x801162A8u, 0x801162F0u, 0x80116338u,
    0x80116380u, 0x80116114u, 0x8011615Cu, 0x801161A4u, 0x801162C8u, 0x80116310u, 0x80116358u, 0x801163A0u, 0x801161CCu,
    0x801163C8u, 0x80116494u, 0x80116268u, 0x80116464u, 0x80116530u, 0x801179D0u, 0x80117BA4u, 0x80117D0Cu, 0x80117D8Cu,
    0x80117E5Cu, 0x80117F44u, 0x801180D0u, 0x801181D8u, 0x8011824Cu, 0x8011841Cu, 0x8011849Cu, 0x801185F0u, 0x801186FCu,
    0x80118794u, 0x80117BFCu, 0x80117D64u, 0x80117DC0u, 0x80117E98u, 0x80117F5Cu, 0x801180E8u, 0x801181FCu, 0x80118264u,
    0x8011843Cu, 0x801184B4u, 0x80118608u, 0x80118714u, 0x801187CCu, 0x800D1534u, 0x801174A0u, 0x801175A8u, 0x801175F4u,
    0x80117640u, 0x8011768Cu, 0x801176D8u, 0x80117724u, 0x80117770u, 0x801177BCu, 0x80117808u, 0x80117854u, 0x801178A0u,
    0x801178ECu, 0x80117938u, 0x80117984u, 0x80118224u, 0x80118464u, 0x8011873Cu, 0x80118804u, 0x80026700u, 0x80026BA4u,
    0x8000C3A0u, 0x8000C408u, 0x800CF70Cu, 0x800CF768u, 0x800CF93Cu, 0x800D0634u, 0x800D05E0u, 0x800D0A00u, 0x800D0A4Cu,
    0x80119180u, 0x80118F4Cu, 0x801190DCu, 0x80116AACu, 0x80118F24u, 0x80114608u, 0x801153DCu, 0x8000C3C4u, 0x80034620u,
    0x800CB51Cu, 0x800CBA40u, 0x800CC95Cu, 0xBFC00C58u, 0xBFC00C94u, 0x80079A0Cu, 0x80079A2Cu, 0x800AFAD8u, 0x8008C250u,
    0x8008C258u, 0x8008C260u, 0x8008C268u, 0x8008C270u, 0x8008C278u, 0x8008C280u, 0x8008C298u, 0x8008C2ACu, 0x8008C2C4u,
    0x8008C2D8u, 0x8008C2F0u, 0x8008C304u, 0x8008C31Cu, 0x800BB520u, 0x800BB584u, 0x800BB5E8u, 0x80016E8Cu, 0x80016E94u,
    0x8001701Cu, 0x80000890u, 0x800008A4u, 0x800026F4u, 0x80002700u, 0x800094E8u, 0x800094F4u, 0x800098F0u, 0x8008C654u,
    0x8008C6E8u, 0x8008D264u, 0x8009CCA8u, 0x8009CCBCu, 0x8009D2F8u, 0x8009D8E0u, 0x8009D9A8u, 0x8009D9CCu, 0x8009D9F0u,
    0x8009DA0Cu, 0x8009DA30u, 0x8009DA4Cu, 0x8009DA68u, 0x8008D554u, 0x80001694u, 0x800256A0u, 0x800256D0u, 0x80025704u,
    0x80025BCCu, 0x800266E0u, 0x80025738u, 0x80025784u, 0x80025D44u, 0x80025D84u, 0x80025EF4u, 0x80026764u, 0x80026774u,
    0x80026784u, 0x80026794u, 0x800267A4u, 0x800267B4u, 0x800267C4u, 0x800267D4u, 0x800267E4u, 0x800267F4u, 0x80009510u,
    0x80009518u, 0x80009520u, 0x80009528u, 0x800BA564u, 0x80018E38u, 0x800BA138u, 0x8000A278u, 0x80016E00u, 0x80009A90u,
    0x80009F20u, 0x80019888u, 0x800198B4u, 0x800198E0u, 0x80019908u, 0x80019A58u, 0x80019A84u, 0x80017024u, 0x80016A50u,
    0x80016AE4u, 0x80000000u, 0x80000080u, 0x80000100u, 0x80000458u, 0x80000460u, 0x800004D0u, 0x800004D8u, 0x80000698u,
    0x80000778u, 0x80000790u, 0x800007A8u, 0x800007B0u, 0x80000824u, 0x80000844u, 0x80000878u, 0x800030C8u, 0x800030DCu,
    0x80003240u, 0x80003258u, 0x800034FCu, 0x800040C4u, 0x800040D8u, 0x80004134u, 0x80004174u, 0x800041A0u, 0x800042E0u,
    0x8000A2A0u, 0x8000A2A8u, 0x8000A350u, 0x8000A370u, 0x8000A47Cu, 0x8000A4CCu, 0x8000A564u, 0x8000AD34u, 0x8000AD40u,
    0x8000AD4Cu, 0x8000ADC0u, 0x8000C30Cu, 0x8000FE34u, 0x8000FFDCu, 0x800100D8u, 0x80010160u, 0x80010308u, 0x80012AF0u,
    0x80012BF4u, 0x80014B90u, 0x80014B98u, 0x80014E3Cu, 0x80015164u, 0x80015B74u, 0x80016EACu, 0x80016F64u, 0x8001760Cu,
    0x80017658u, 0x80017860u, 0x8001D8D8u, 0x8001DF48u, 0x8001E334u, 0x8001E660u, 0x8001F084u, 0x8001FC54u, 0x800207B4u,
    0x80020A84u, 0x80021460u, 0x800217F4u, 0x80023A74u, 0x80023AB8u, 0x8002668Cu, 0x800266A0u, 0x800266B8u, 0x800266D0u,
    0x8002759Cu, 0x800275E8u, 0x80027640u, 0x80027FDCu, 0x8002A64Cu, 0x80030D90u, 0x80034B2Cu, 0x80034B58u, 0x80039530u,
    0x8003A9F0u, 0x80044B28u, 0x80044B54u, 0x80064CE8u, 0x80079E7Cu, 0x80079E84u, 0x80079E8Cu, 0x800850DCu, 0x800850E4u,
    0x800850ECu, 0x8008A6BCu, 0x8008C374u, 0x8008CD4Cu, 0x8008D3A4u, 0x8008D520u, 0x8008D560u, 0x8008D83Cu, 0x8008DB78u,
    0x8008DFC0u, 0x8008E658u, 0x8008EDC0u, 0x8008F040u, 0x8008F23Cu, 0x8008F2E8u, 0x8008F444u, 0x8008F528u, 0x8008F77Cu,
    0x8008F8F4u, 0x8008FA70u, 0x8008FBECu, 0x8008FD64u, 0x8008FEDCu, 0x80090058u, 0x800900A0u, 0x80090990u, 0x800909A0u,
    0x80090C70u, 0x8009192Cu, 0x80091958u, 0x800919E4u, 0x80091A00u, 0x80095948u, 0x80095950u, 0x80096394u, 0x80099470u,
    0x800994D0u, 0x8009D2DCu, 0x8009D858u, 0x800A15A0u, 0x800A1844u, 0x800A18ACu, 0x800A1F98u, 0x800A2760u, 0x800A28FCu,
    0x800A2B74u, 0x800A3004u, 0x800A3064u, 0x800A3D70u, 0x800A3E20u, 0x800A3ED0u, 0x800A3F70u, 0x800A4014u, 0x800A4044u,
    0x800A4070u, 0x800A409Cu, 0x800A60E4u, 0x800A610Cu, 0x800A6138u, 0x800A62F0u, 0x800A6CB0u, 0x800A7044u, 0x800A78A8u,
    0x800A97A8u, 0x800A9E00u, 0x800AADECu, 0x800AADF4u, 0x800AADFCu, 0x800AB5ACu, 0x800AB5C8u, 0x800AB5E4u, 0x800AB600u,
    0x800AB688u, 0x800AB874u, 0x800ABDF0u, 0x800AC918u, 0x800ACB70u, 0x800ACD20u, 0x800AE1F4u, 0x800AE204u, 0x800AE240u,
    0x800AE248u, 0x800AE678u, 0x800AE78Cu, 0x800AEA10u, 0x800AEC90u, 0x800AEED4u, 0x800AEFBCu, 0x800AF0D4u, 0x800AF200u,
    0x800AF5ECu, 0x800AF614u, 0x800AF6FCu, 0x800AF730u, 0x800B01CCu, 0x800B19DCu, 0x800B1A2Cu, 0x800B1BFCu, 0x800B20C0u,
    0x800B2250u, 0x800B2514u, 0x800B2588u, 0x800B2770u, 0x800B2FF4u, 0x800B5120u, 0x800B5128u, 0x800B5130u, 0x800B5538u,
    0x800B7204u, 0x800B720Cu, 0x800B7334u, 0x800B9F28u, 0x800BD578u, 0x800BD594u, 0x800BE780u, 0x800C8B0Cu, 0x800C8C40u,
    0x800C9310u, 0x800C94E4u, 0x800C956Cu, 0x800C9630u, 0x800CA574u, 0x800CA580u, 0x800CAD7Cu, 0x800CADB8u, 0x800CB2E0u,
    0x800CB53Cu, 0x800CBC48u, 0x800CC5B0u, 0x800CC6FCu, 0x800CC77Cu, 0x800CC924u, 0x800CC994u, 0x800CF458u, 0x800CF700u,
    0x800CFA78u, 0x800CFCE4u, 0x800CFCF0u, 0x800CFCFCu, 0x800CFFD8u, 0x800D01F8u, 0x800D04F0u, 0x800D0504u, 0x800D0534u,
    0x800D0558u, 0x800D4824u, 0x800D4C98u, 0x800D4CB4u, 0x800D4CD0u, 0x800D9D7Cu, 0x800D9D9Cu, 0x800D9DBCu, 0x800D9DE4u,
    0x800DF340u, 0x800E4220u, 0x800E5088u, 0x800E8110u, 0x800E817Cu, 0x800E8214u, 0x800E83A0u, 0x800E8414u, 0x800E84B4u,
    0x800E8A7Cu, 0x800E8AF8u, 0x800E8B9Cu, 0x800E8C18u, 0x800E8CBCu, 0x800E8CE4u, 0x800E8D00u, 0x800E8D28u, 0x800E943Cu,
    0x800E94E4u, 0x800E95C4u, 0x800E966Cu, 0x800E974Cu, 0x800E9774u, 0x800E9790u, 0x800E97B8u, 0x800E97D4u, 0x800EEA54u,
    0x800EEAD4u, 0x800EF45Cu, 0x800EF484u, 0x800F1240u, 0x800F125Cu, 0x800F1270u, 0x800F2540u, 0x800F3544u, 0x800F3564u,
    0x800F35E8u, 0x800F3608u, 0x800F4428u, 0x800F58D4u, 0x800F5908u, 0x800F5E04u, 0x800F75E8u, 0x800F7608u, 0x800F7624u,
    0x800F7644u, 0x800F7660u, 0x800F7694u, 0x800F76C4u, 0x800F76F4u, 0x800F7724u, 0x800F7754u, 0x800F8614u, 0x800F8630u,
    0x800F8650u, 0x800F866Cu, 0x800F8838u, 0x800F8898u, 0x800FA7A0u, 0x800FA7D4u, 0x800FA808u, 0x800FA83Cu, 0x800FAE28u,
    0x800FFBC8u, 0x80100A40u, 0x801018B0u, 0x80102720u, 0x80103428u, 0x8010C048u, 0x8010C06Cu, 0x8010C090u, 0x8010C0B4u,
    0x8010C0D8u, 0x8010C0FCu, 0x8010C120u, 0x8010D0D0u, 0x8010D1B4u, 0x8010D1DCu, 0x8010D1FCu, 0x8010D2BCu, 0x8010D2D8u,
    0x8010D394u, 0x8010D3ACu, 0x8010D3CCu, 0x8010D40Cu, 0x8010D4E4u, 0x8010D4FCu, 0x8010D5B0u, 0x8010D5C8u, 0x8010E084u,
    0x8010E0C4u, 0x8010E100u, 0x8010FC80u, 0x8010FCC8u, 0x80110AA4u, 0x80110B24u, 0x80111130u, 0x80111EB0u, 0x80111F24u,
    0x80112934u, 0x80113090u, 0x80113170u, 0x80113680u, 0x80113C40u, 0x80113C68u, 0x80113D10u, 0x80113D58u, 0x80113D78u,
    0x80113D8Cu, 0x80113D9Cu, 0x80113DB8u, 0x80113E38u, 0x80113E88u, 0x8011429Cu, 0x80116B20u, 0x80117470u, 0x80117484u,
    0x80119674u, 0x8011968Cu, 0x801196A4u, 0x801196C4u, 0x801196DCu, 0x801196FCu, 0xBFC00CD0u, 0xBFC00CE4u, 0xBFC00CF8u,
    0xBFC01F3Cu, 0xBFC03910u, 0xBFC03950u, 0xBFC03F68u, 0xBFC0570Cu, 0xBFC05724u, 0xBFC057D0u, 0xBFC057FCu, 0xBFC058D4u,
    0xBFC059DCu, 0xBFC05AC8u, 0xBFC05CACu, 0xBFC05DECu, 0xBFC05E74u, 0xBFC06068u, 0xBFC0615Cu, 0xBFC0629Cu, 0xBFC06368u,
    0xBFC06434u, 0xBFC06500u, 0xBFC065CCu, 0xBFC06790u, 0xBFC06818u, 0x80002E4Cu, 0x80002FCCu, 0x80003094u, 0x800041BCu,
    0x8003A3F8u, 0x800943E8u, 0x80094544u, 0xBFC05860u,
};

// Routines whose charges are still off their ranges, in address order, not
// held yet: each is to be mended and taken off this list. They run past the
// words up to the next routine's start or the count their description
// states, or are boot routines whose family fixture did not hold them
// before; a routine found off its range goes here (the array sized to its
// entries) until it is mended.
inline constexpr std::array<u32, 0> kPendingRoutines{};

// Routines whose paths are not held from below yet, in address order: their
// charges, their declared words left out or their loop passes' words do not
// account for every word of their ranges on some path their tests (or the
// hostile-state run) take. Each is to be mended from its description and
// taken off this list. Kept in guest/testing/not_held_from_below.cpp (a
// change to it rebuilds no test).
extern const u32 kNotHeldFromBelow[];
extern const size_t kNotHeldFromBelowCount;

// Routines held from below by their places rather than call by call: a
// path of theirs leaves out words it does not declare, and the words the
// routine charges at each place of its sources, over every path the guest
// tests take (each place's k-th charge since a loop pass a place of its
// own, with its calls' pairs and the return's), are its range's. Their
// calls' records are added up across the test programs by
// tools/charge_held (`--check-below`, the test `guest_charge_from_below`),
// which holds them there. Kept in guest/testing/held_by_places.cpp, in
// address order.
extern const u32 kHeldByPlaces[];
extern const size_t kHeldByPlacesCount;

// Routines (or entries held as routines) that end by jumping to code past
// their own range, and the words of that code their path runs through to
// its return: the cases of the interrupt check's clear and raise switches,
// each ending with a jump to its switch's shared return (jr ra and its
// delay slot, in the range of the switch's last case, which runs on into
// it); the hit sound cue's start, whose early returns go to the epilogue
// 0x80083280-0x80083294, and its case blocks, which jump to the call
// sequence 0x80083260 (or branch to the epilogue) in the last block's
// range; the encoder of messages 0x4F/0x50, which runs on without a call
// into the routine after it, 0x800B0008-0x800B002C; the condition arms'
// computed-jump targets, whose common return 0x800B7338-0x800B733C lies in
// the last arm's range (the first arm, 0x800B7258, is held as a routine).
struct runs_into {
  u32 start;
  u32 first, last;
};
inline constexpr runs_into kRunsInto[] = {
    {0x8011936Cu, 0x80119424u, 0x80119428u}, {0x80119384u, 0x80119424u, 0x80119428u},
    {0x8011939Cu, 0x80119424u, 0x80119428u}, {0x801193ACu, 0x80119424u, 0x80119428u},
    {0x801193E0u, 0x80119424u, 0x80119428u}, {0x801193FCu, 0x80119424u, 0x80119428u},
    {0x80119674u, 0x8011974Cu, 0x80119750u}, {0x8011968Cu, 0x8011974Cu, 0x80119750u},
    {0x801196A4u, 0x8011974Cu, 0x80119750u}, {0x801196C4u, 0x8011974Cu, 0x80119750u},
    {0x801196DCu, 0x8011974Cu, 0x80119750u}, {0x801196FCu, 0x8011974Cu, 0x80119750u},
    {0x80083190u, 0x80083280u, 0x80083294u}, {0x800831D8u, 0x80083260u, 0x80083294u},
    {0x800831F0u, 0x80083260u, 0x80083294u}, {0x80083208u, 0x80083260u, 0x80083294u},
    {0x80083220u, 0x80083260u, 0x80083294u}, {0x80083238u, 0x80083260u, 0x80083294u},
    {0x800AFF60u, 0x800B0008u, 0x800B002Cu}, {0x800B7258u, 0x800B7338u, 0x800B733Cu},
};

// With VDL_CHARGE_PENDING set in the environment the pending routines are
// held too (to see what is left to mend); with VDL_CHARGE_BELOW set, the
// routines not held from below are held from below too.
inline bool below_held(u32 start) {
  static const bool hold_all = std::getenv("VDL_CHARGE_BELOW") != nullptr;
  return hold_all || (!std::binary_search(kNotHeldFromBelow, kNotHeldFromBelow + kNotHeldFromBelowCount, start) &&
                      !std::binary_search(kHeldByPlaces, kHeldByPlaces + kHeldByPlacesCount, start));
}
inline const routine_ranges::range* range_of(u32 start) {
  static const bool hold_pending = std::getenv("VDL_CHARGE_PENDING") != nullptr;
  if (!hold_pending &&
      std::find(std::begin(kPendingRoutines), std::end(kPendingRoutines), start) != std::end(kPendingRoutines))
    return nullptr;
  const auto* b = std::begin(routine_ranges::kRanges);
  const auto* e = std::end(routine_ranges::kRanges);
  const auto* it = std::lower_bound(b, e, start, [](const routine_ranges::range& r, u32 a) { return r.start < a; });
  return it != e && it->start == start ? it : nullptr;
}
// The instructions a path of the routine may run between two loop passes:
// its range's count and the words past it that it runs into.
inline s64 held_count(const routine_ranges::range& r) {
  for (const runs_into& k : kRunsInto)
    if (k.start == r.start) return s64(r.count) + s64((k.last - k.first) / 4 + 1);
  return s64(r.count);
}
inline bool straight(u32 start) {
  return std::find(std::begin(kStraightRoutines), std::end(kStraightRoutines), start) != std::end(kStraightRoutines);
}

// What a call has taken so far, its callees' share left out.
struct tally {
  s64 own = 0;
  s64 calls = 0;
  s64 mults = 0;
  s64 divides = 0;
};

// A stretch of a call's path: one it named (gx::stretch and its kin) or the
// jal pair of a call it made. A tail jump's pair has no address here.
struct stretch {
  u32 first, last;
  u32 pass;  // loop passes of the call before it
  bool placed;
  bool returns;
};
// A stretch a call declared left out.
struct left_out {
  u32 first, last;
};

// A place of the sources where a routine charges, and its k-th charge
// there since the call's last loop pass (a place of the routine's own: a
// helper's charge that a path makes twice is two words of its range).
using source_place = std::pair<const char*, u32>;
using charge_place = std::tuple<const char*, u32, u32>;

struct open_call {
  const kq_routine* routine;
  const routine_ranges::range* range;  // null: not held
  u32 entry;
  u64 at;  // guest time at entry
  u32 mults_at, divides_at, stubs_at;
  int irq_at;
  int depth;  // shadow-stack entry of the call that entered it
  // Taken by routines it entered: time, multiplies, divides, stub calls.
  u64 inner = 0;
  u32 inner_mults = 0, inner_divides = 0, inner_stubs = 0;
  s64 entered = 0;  // routines it entered by call or jump
  tally stretch;    // the tally at its last loop pass
  u32 passes = 0;   // loop passes since that stretch began
  // The stretches its path named, with its calls' pairs; whether it named
  // any; the stub calls already among them.
  std::vector<charge_check::stretch> path;
  bool by_address = false;
  u32 stubs_seen = 0;
  // A stub call whose body was still running when the call last looked
  // (its index + 1, 0: none), and the end of the log as the last stub's body
  // ended: the calls a stub's body makes are the stub's, no places of the
  // call's own.
  u32 stub_open = 0;
  u32 stub_body_end = 0;
  bool tail_jumped = false;  // it ended by a tail jump to another routine
  // A computed jump it took (a jr to no recorded return), counted among the
  // routines it entered whatever the jump reaches, and its tally there: what
  // runs after the jump is the target's.
  bool jumped = false;
  tally at_jump;
  // From below: the words it declared left out (by count, and the
  // stretches it declared by address), the words its passes ran again; the
  // words declared left out since its last loop pass, and the words the
  // last pass marked and the mark being made state (0: none stated) with
  // the places of those marks: one loop's passes are marked at one place,
  // so two loops in a row whose passes state the same words are two loops.
  s64 left_out = 0;
  s64 left_out_by_count = 0;
  std::vector<charge_check::left_out> skipped;
  s64 again = 0;
  u32 stated = 0;  // loop passes that stated their words (of `passes`)
  s64 pass_left_out = 0;
  s64 last_pass_words = 0, pass_words = 0;
  source_place last_pass_at{}, pass_at{};
  // By its places: what it charged at each (in instructions), the charges
  // at each place since its last loop pass, whether a place charged two
  // amounts, and what all its places charged.
  std::map<charge_place, s64> places;
  std::map<source_place, u32> in_pass;
  bool places_differ = false;
  s64 place_words = 0;
  lump_track lumps;  // where its words are charged (lump_check.h)
};

// What the calls of a routine that entered at its start and returned
// charged at its places (every amount a place charged), the sites of the
// calls they made, how many such calls there were and how many of them
// charged other than their places say (a charge made outside the places
// the check sees, or a place with two amounts in one call).
struct place_record {
  std::map<charge_place, std::set<s64>> places;
  std::set<u32> sites;
  u64 calls = 0, off = 0;
  s64 words = 0;  // the range's count, with the words it runs into
};
inline std::map<u32, place_record> place_records;

inline std::vector<open_call> stack;
inline const guest_call_list* stub_log = nullptr;
inline std::set<u32> reported;  // routines reported in this case
inline std::vector<std::string> faults;
inline bool armed = false;  // between arm() and disarm()

// A record of the routines the check held, for finding those no test holds
// (tools/charge_held): with VDL_CHARGE_HELD naming a file, each case appends
// the starts it held to it, one a line in hex, each with how the calls it
// held charged: "a" by the stretches they named, "c" by count, "m" some
// calls each way; then how they held from below, and "l" where a call
// charged words at a place its path does not run them (lump_check.h), listed
// or not, so that a listed routine whose tests no longer break it is found.
inline std::set<u32> held;
inline std::set<u32> held_by_address, held_by_count;
inline std::set<u32> held_below, broke_below;  // calls held from below, calls that broke it
inline std::set<u32> broke_lumps;              // calls that charged words where the path does not run them
// With VDL_CHARGE_PLACES naming a file, each case appends the records of
// the routines' places to it: "R start words calls off" and under it a
// line "p file:line#k amount[,amount...]" for each place and
// "s site" for each call's site.
// Appends `text` to the file at `path` in one write, so that the records of
// test programs that run side by side never interleave. A record that
// cannot be written whole (a full disk) ends the program: the tool that
// reads the records takes a program killed so as a record it cannot use,
// never as one that held less.
inline void append_record(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  size_t done = 0;
  while (fd >= 0 && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  if (fd >= 0) ::close(fd);
  if (done < text.size()) {
    std::fprintf(stderr, "charge check: cannot write the record %s (%s)\n", path, std::strerror(errno));
    std::abort();
  }
}

inline void write_places() {
  static const char* const path = std::getenv("VDL_CHARGE_PLACES");
  if (path && *path && !place_records.empty()) {
    std::string text;
    char line[600];
    for (const auto& [start, r] : place_records) {
      std::snprintf(line, sizeof line, "R %08X %lld %llu %llu\n", start, (long long)r.words,
                    (unsigned long long)r.calls, (unsigned long long)r.off);
      text += line;
      for (const auto& [at, amounts] : r.places) {
        std::snprintf(line, sizeof line, "p %s:%u#%u ", std::get<0>(at), std::get<1>(at), std::get<2>(at));
        text += line;
        const char* sep = "";
        for (const s64 a : amounts) {
          text += sep + std::to_string(a);
          sep = ",";
        }
        text += '\n';
      }
      for (const u32 site : r.sites) {
        std::snprintf(line, sizeof line, "s %08X\n", site);
        text += line;
      }
    }
    append_record(path, text);
  }
  place_records.clear();
}

inline void write_held() {
  write_places();
  static const char* const path = std::getenv("VDL_CHARGE_HELD");
  std::set<u32> all = held;  // an entry held as a routine of its own is held from below by its range's start
  all.insert(held_below.begin(), held_below.end());
  all.insert(broke_below.begin(), broke_below.end());
  if (!path || !*path || all.empty()) return;
  std::string text;
  for (const u32 start : all) {
    const bool a = held_by_address.count(start) != 0, c = held_by_count.count(start) != 0;
    // From below: "b" held on the calls that ran a whole path, "x" some
    // call broke it, "-" none held.
    const char below = broke_below.count(start) ? 'x' : held_below.count(start) ? 'b' : '-';
    char line[40];
    std::snprintf(line, sizeof line, "%08X %c %c %c\n", start,
                  !held.count(start) ? '-'
                  : a && c           ? 'm'
                  : a                ? 'a'
                                     : 'c',
                  below, broke_lumps.count(start) ? 'l' : '-');
    text += line;
  }
  append_record(path, text);
  held.clear();
  held_by_address.clear();
  held_by_count.clear();
  held_below.clear();
  broke_below.clear();
  broke_lumps.clear();
}

inline tally now_of(const open_call& c) {
  tally t;
  t.own = s64(vdl_cycles_now() - c.at - c.inner);
  const u32 stubs = stub_log ? u32(stub_log->size()) : 0u;
  t.calls = c.entered + s64(stubs - c.stubs_at - c.inner_stubs);
  t.mults = s64(kq_n_mults - c.mults_at - c.inner_mults);
  t.divides = s64(kq_n_divides - c.divides_at - c.inner_divides);
  return t;
}
inline tally minus(const tally& a, const tally& b) {
  return {a.own - b.own, a.calls - b.calls, a.mults - b.mults, a.divides - b.divides};
}
// Instructions of a stretch: its charge less the callees' returns and the
// multiplies' and divides' extra cycles.
inline s64 instructions(const tally& t) { return t.own - 2 * t.calls - 3 * t.mults - 35 * t.divides; }

inline void fault_line(const open_call& c, const std::string& what) {
  if (!reported.insert(c.routine->start).second) return;
  char head[80];
  std::snprintf(head, sizeof head, "%08X (entered at %08X): ", c.routine->start, c.entry);
  faults.push_back(head + what);
}
inline void fault(const open_call& c, const char* what, s64 took, s64 want) {
  char line[160];
  const s64 past = held_count(*c.range) - s64(c.range->count);
  std::snprintf(line, sizeof line, "range %u%s: %s %lld instructions, %s %lld", c.range->count,
                past ? " and the words it runs into" : "", what, (long long)took, want >= 0 ? "range gives" : "at most",
                (long long)(want < 0 ? -want : want));
  fault_line(c, line);
}

// A call the routine of `c` made of `callee` from the jal at `site`, held
// to the call sites its description gives (guest/testing/call_site_check.h).
inline void call_site_seen(const open_call& c, u32 callee, u32 site) {
  const std::string wrong =
      call_site_check::seen(c.routine->start, c.range ? c.range->start : c.routine->start, callee, site);
  if (wrong.empty()) return;
  char head[80];
  std::snprintf(head, sizeof head, "%08X (entered at %08X): ", c.routine->start, c.entry);
  // Once a case for each wrong call, beside whatever else the routine's
  // charge shows.
  if (std::find(faults.begin(), faults.end(), head + wrong) == faults.end()) faults.push_back(head + wrong);
}

// The tally of `c` as the stub call `i` of the log was entered, that call
// among its calls (its return is charged with its jal pair). The call's
// callees' share is what it was then: every routine it entered since began
// after it looked at the log last.
inline tally at_stub(const open_call& c, u32 i) {
  const guest_call_record& s = stub_log->data()[i];
  tally t;
  t.own = s64(s.cycles - c.at - c.inner);
  t.calls = c.entered + s64(i + 1 - c.stubs_at - c.inner_stubs);
  t.mults = s64(s.mults - c.mults_at - c.inner_mults);
  t.divides = s64(s.divides - c.divides_at - c.inner_divides);
  return t;
}

// The tally of `c` as the body of the stub call `s` ended.
inline tally after_stub(const open_call& c, const guest_call_record& s) {
  tally t;
  t.own = s64(s.cycles_out - c.at - c.inner);
  t.calls = c.entered + s64(s.calls_out - c.stubs_at - c.inner_stubs);
  t.mults = s64(s.mults_out - c.mults_at - c.inner_mults);
  t.divides = s64(s.divides_out - c.divides_at - c.inner_divides);
  return t;
}

// A stub call's body ended: the call's path goes on from there, what the
// body charged left out.
inline void stub_body_ended(open_call& c, const guest_call_record& s) {
  c.lumps.at = instructions(after_stub(c, s));
  c.stub_body_end = s.calls_out;
  c.stub_open = 0;
}

// The stub calls a call made since it last looked, as jal pairs, each a
// place where the call stood as it made it.
inline void stubs_to_path(open_call& c) {
  if (!stub_log) return;
  if (c.stub_open && stub_log->data()[c.stub_open - 1].done) stub_body_ended(c, stub_log->data()[c.stub_open - 1]);
  for (u32 i = c.stubs_seen; i < u32(stub_log->size()); ++i) {
    const guest_call_record& s = stub_log->data()[i];
    const u32 site = s.ra - 8;
    c.path.push_back({site, site + 4, c.passes, true, false});
    if (s.irq == c.irq_at && !c.stub_open && i >= c.stub_body_end) {
      lump_call(c.lumps, site, s.pc_at, instructions(at_stub(c, i)));
      if (s.done)
        stub_body_ended(c, s);
      else
        c.stub_open = i + 1;
    }
    call_site_seen(c, s.addr, site);
  }
  c.stubs_seen = u32(stub_log->size());
}

inline void stretch_seen(u32 first, u32 last, bool returns) {
  if (stack.empty() || stack.back().jumped) return;
  open_call& c = stack.back();
  stubs_to_path(c);
  c.path.push_back({first, last, c.passes, true, returns});
  c.by_address = true;
  if (kq_in_irq == c.irq_at) {
    const s64 took = instructions(now_of(c));
    lump_step(c.lumps, kq_pc, took - ((last - first) / 4 + 1) + (returns ? 2 : 0));
    c.lumps.ran.push_back({first, last, c.lumps.passes});
    lump_place(c.lumps, first, returns ? last - 4 : last + 4, took);
  }
}

inline std::string hex_of(u32 first, u32 last) {
  char t[40];
  std::snprintf(t, sizeof t, "%08X-%08X", first, last);
  return t;
}
inline std::string hex_stretch(const stretch& s) { return hex_of(s.first, s.last); }

// The stretches of a call that charges by address, held to its range and
// its charge.
inline void hold_stretches(const open_call& c, const tally& all, bool returned) {
  const kq_routine& r = *c.routine;
  std::vector<stretch> placed;
  s64 words = 0;
  for (const stretch& s : c.path) {
    words += s.placed ? s64((s.last - s.first) / 4 + 1) : 2;
    if (!s.placed) continue;
    if (s.last < s.first || (s.last - s.first) % 4 || s.first < r.start || s.last > r.last) {
      fault_line(c, "stretch " + hex_stretch(s) + " lies outside its range " + hex_of(r.start, r.last));
      return;
    }
    placed.push_back(s);
  }
  std::sort(placed.begin(), placed.end(),
            [](const stretch& a, const stretch& b) { return a.pass != b.pass ? a.pass < b.pass : a.first < b.first; });
  for (size_t i = 1; i < placed.size(); ++i)
    if (placed[i].pass == placed[i - 1].pass && placed[i].first <= placed[i - 1].last) {
      fault_line(c, "stretches " + hex_stretch(placed[i - 1]) + " and " + hex_stretch(placed[i]) + " overlap");
      return;
    }
  if (!returned) return;
  // The return's pair is in the exit stretch, or in the tail jump's.
  const s64 ran = instructions(all) + 2;
  if (ran != words) {
    char line[120];
    std::snprintf(line, sizeof line, "charges %lld instructions for stretches of %lld words", (long long)ran,
                  (long long)words);
    fault_line(c, line);
    return;
  }
  if (!straight(r.start) || c.entry != r.start || c.passes != 0) return;
  // Straight through: the stretches tile its range (a tail jump's pair, if
  // any, fills a gap of two words).
  const u32 end = c.range ? c.range->last : r.last;
  s64 unplaced = s64(c.path.size() - placed.size());
  u32 at = r.start;
  for (const stretch& s : placed) {
    if (s.first == at + 8 && unplaced > 0) {
      --unplaced;
      at += 8;
    }
    if (s.first != at) break;
    at = s.last + 4;
  }
  if (at == end + 8 && unplaced > 0) at = end + 4;
  if (at != end + 4) fault_line(c, "runs straight, but its stretches leave a gap at " + hex_of(at, at).substr(0, 8));
}

// A computed jump of the routine on top: its pair is in its charge, and what
// the jump reaches (a routine, a stub or a host stand-in) is not its own.
inline void computed_jump_seen() {
  if (stack.empty()) return;
  open_call& c = stack.back();
  if (kq_in_irq != c.irq_at || c.jumped) return;
  stubs_to_path(c);
  ++c.entered;
  c.path.push_back({0, 0, c.passes, false, false});
  c.at_jump = now_of(c);
  c.jumped = true;
}

// Words a path declared left out (gx::skips), and a loop pass's words as
// the pass goes round again (gx::loop_pass, gx::delay_loop).
inline void left_out_seen(int words, u32 first, u32 last) {
  if (stack.empty() || stack.back().jumped) return;
  open_call& c = stack.back();
  stubs_to_path(c);
  if (kq_in_irq == c.irq_at && !c.stub_open) {
    lump_step(c.lumps, kq_pc, instructions(now_of(c)));
    lump_left_out(c.lumps, words, first, last);
  }
  c.left_out += words;
  c.pass_left_out += words;
  if (first || last)
    c.skipped.push_back({first, last});
  else
    c.left_out_by_count += words;
}
inline void pass_seen(int words, u32 passes, const g::place& at) {
  if (stack.empty() || stack.back().jumped) return;
  open_call& c = stack.back();
  if (passes == 0) {
    // The pass that leaves its loop: the next mark begins another loop.
    c.last_pass_words = 0;
    c.last_pass_at = {};
    return;
  }
  c.again += s64(words) * s64(passes);
  c.stated += passes;
  c.pass_words = passes == 1 ? words : 0;
  c.pass_at = {at.file, at.line};
}

// A charge of the routine on top at a place of its sources.
inline void charge_seen(int words, const g::place& at) {
  if (stack.empty()) return;
  open_call& c = stack.back();
  if (c.jumped || kq_in_irq != c.irq_at) return;
  stubs_to_path(c);
  if (!c.stub_open) lump_step(c.lumps, kq_pc, instructions(now_of(c)) - words);  // else a stub's body charges
  const source_place s{at.file, at.line};
  const charge_place k{at.file, at.line, c.in_pass[s]++};
  const auto [it, fresh] = c.places.emplace(k, words);
  if (!fresh && it->second != words) c.places_differ = true;
  c.place_words += words;
}

inline void passes_seen(u32 passes) {
  if (stack.empty() || passes == 0 || stack.back().jumped) return;
  open_call& c = stack.back();
  stubs_to_path(c);
  const tally now = now_of(c);
  const s64 took = instructions(minus(now, c.stretch));
  if (c.range && took > s64(passes) * held_count(*c.range))
    fault(c, "a loop pass takes", took, -s64(passes) * held_count(*c.range));
  // A pass between two marks of one loop runs the pass's words, less what
  // it declared left out.
  if (c.range && !c.by_address && passes == 1 && c.pass_words > 0 && c.pass_words == c.last_pass_words &&
      c.pass_at == c.last_pass_at && below_held(c.range->start) && took + c.pass_left_out != c.pass_words) {
    char line[160];
    std::snprintf(line, sizeof line, "a loop pass of %lld words runs %lld instructions and leaves out %lld",
                  (long long)c.pass_words, (long long)took, (long long)c.pass_left_out);
    fault_line(c, line);
    broke_below.insert(c.range->start);
  }
  c.in_pass.clear();
  c.last_pass_words = passes == 1 ? c.pass_words : 0;
  c.last_pass_at = c.pass_at;
  c.pass_words = 0;
  c.pass_at = {};
  c.pass_left_out = 0;
  c.stretch = now;
  c.passes += passes;
  lump_pass(c.lumps, kq_pc);
}

// The instructions of a call's path since its last loop pass (`last`, its
// return's pair among them when it returned), held to its range.
inline void hold_range(const open_call& done, s64 last, bool returned) {
  const s64 n = held_count(*done.range);
  if (returned && straight(done.range->start) && done.entry == done.range->start && done.passes == 0) {
    if (last != n) fault(done, "a call runs", last, n);
  } else if (last > n) {
    fault(done, done.passes ? "the path after its last loop pass takes" : "a call takes", last, -n);
  }
}

// From below, a call of a routine that charges by count that entered at
// its start and returned: the instructions it ran (`ran`, its return's
// pair among them) and the words it declared left out are its range and
// the words its passes ran again. False where they are not.
inline bool hold_below(const open_call& c, s64 ran) {
  const s64 n = held_count(*c.range);
  if (ran + c.left_out == n + c.again) return true;
  char line[200];
  std::snprintf(line, sizeof line,
                "range %u%s: a path runs %lld instructions and declares %lld words left out, its loop passes "
                "%lld words again: %lld words of %lld accounted for",
                c.range->count, n != s64(c.range->count) ? " and the words it runs into" : "", (long long)ran,
                (long long)c.left_out, (long long)c.again, (long long)(ran + c.left_out - c.again), (long long)n);
  fault_line(c, line);
  return false;
}

// From below, a call of a routine that charges by count, entered at its
// start and cut short while the call at `site` was open: the words up to
// that call's delay slot are accounted for. False where they are not.
inline bool hold_below_cut(const open_call& c, s64 ran, u32 site) {
  const s64 before = s64(site + 8 - c.range->start) / 4;
  const s64 accounted = ran + c.left_out - c.again;
  if (accounted >= before) return true;
  char line[220];
  std::snprintf(line, sizeof line,
                "cut short in its call at %08X: a path runs %lld instructions and declares %lld words left out, its "
                "loop passes %lld words again: %lld words of the %lld up to the call accounted for",
                site, (long long)ran, (long long)c.left_out, (long long)c.again, (long long)accounted,
                (long long)before);
  fault_line(c, line);
  return false;
}

// The call a call cut short was waiting on: its jal pair's first word, 0
// where the path's last entry is no call of its own range's words.
inline u32 open_site(const open_call& c) {
  if (c.path.empty() || !c.path.back().placed) return 0;
  const u32 site = c.path.back().first;
  return site >= c.range->start && site + 4 <= c.range->last ? site : 0;
}

// From below, a call that charges by address, entered at its start and
// returned: each word of its range is named by a stretch or a call's pair
// on one of its passes or declared left out, all but as many as it declared
// left out by count and the pairs of its tail and computed jumps (which
// have no address here). False where they are not.
inline bool hold_named_range(const open_call& c) {
  const routine_ranges::range& r = *c.range;
  const u32 n = (r.last - r.start) / 4 + 1;
  std::vector<bool> seen(n, false);
  s64 unplaced = 0;
  const auto mark = [&](u32 first, u32 last) {
    for (u32 a = std::max(first, r.start); a <= last && a <= r.last; a += 4) seen[(a - r.start) / 4] = true;
  };
  for (const stretch& s : c.path)
    if (s.placed)
      mark(s.first, s.last);
    else
      ++unplaced;
  for (const charge_check::left_out& s : c.skipped) mark(s.first, s.last);
  s64 open = 0;
  u32 first_open = 0;
  for (u32 i = 0; i < n; ++i)
    if (!seen[i] && open++ == 0) first_open = r.start + 4 * i;
  const s64 allowed = 2 * unplaced + c.left_out_by_count;
  if (open == allowed) return true;
  char line[200];
  std::snprintf(line, sizeof line,
                "its stretches name or leave out %lld words of its range's %u, %lld declared by count or jumped "
                "(the first word unaccounted for %08X)",
                (long long)(n - open), n, (long long)allowed, open ? first_open : 0u);
  fault_line(c, line);
  return false;
}

// The target of the call `up` has open where that call was made at a site a
// long jump can come back to (boot::call_resumable: below the call's record
// a record whose return address is the target, with the same stack pointer)
// and the routine entered at `pc` is not that target: the target is a host
// stand-in the check does not see, and `pc` is reached by its tail jump. 0
// where the entry is no such.
inline u32 stand_in_target(const open_call& up, u32 pc) {
  const int top = sh_n - 1;
  if (top != up.depth + 2 || sh_ret[top] != g::r(g::RA) || u32(sh_sp[top - 1]) != u32(sh_sp[top])) return 0;
  const u32 target = sh_ret[top - 1];
  const routine_ranges::range* own = up.range;
  const bool returns_into_up = own && target - 8 >= own->start && target - 8 <= own->last;
  return target != pc && target != sh_ret[top] && !returns_into_up ? target : 0;
}

// A call of `r` at `pc` begins: the routine that made it (if any) counts it
// among its calls, and the call's own tally starts.
inline void call_entered(const kq_routine* r, u32 pc) {
  if (!stack.empty()) {
    open_call& up = stack.back();
    if (!up.jumped) stubs_to_path(up);
    if (kq_in_irq == up.irq_at && !up.jumped) {
      ++up.entered;
      // A call pushed the shadow stack and left its return address in ra;
      // a tail jump did neither.
      if (sh_n - 1 > up.depth) {
        const u32 site = g::r(g::RA) - 8;
        // Made to a host stand-in that jumped on to `pc`: the stand-in is a
        // call too, whose return the call's charge holds, and the jump's
        // pair is the stand-in's, among the calls as a tail jump's is; the
        // words up to the call's pair are the caller's.
        const u32 target = stand_in_target(up, pc);
        if (target) ++up.entered;
        up.path.push_back({site, site + 4, up.passes, true, false});
        if (!up.stub_open) lump_call(up.lumps, site, kq_pc, instructions(now_of(up)));
        call_site_seen(up, target ? target : pc, site);
      } else {
        up.path.push_back({0, 0, up.passes, false, false});
        up.tail_jumped = true;
        up.lumps.have = false;
      }
    }
  }
  open_call c{};
  c.routine = r;
  const routine_ranges::range* own = pc != r->start ? range_of(pc) : nullptr;
  c.range = own ? own : range_of(r->start);
  c.entry = pc;
  c.at = vdl_cycles_now();
  c.mults_at = kq_n_mults;
  c.divides_at = kq_n_divides;
  c.stubs_at = stub_log ? u32(stub_log->size()) : 0u;
  c.stubs_seen = c.stubs_at;
  c.irq_at = kq_in_irq;
  c.depth = sh_n - 1;
  if (c.range) lump_enter(c.lumps, c.range->start, c.range->last, pc, pc);
  stack.push_back(c);
}

// The call on top ends (by its return, a jump, or an unwind): it is held to
// its range and its stretches, from above and from below.
inline void call_left() {
  open_call done = std::move(stack.back());
  stack.pop_back();
  if (!done.jumped) stubs_to_path(done);
  const tally all = done.jumped ? done.at_jump : now_of(done);
  if (!stack.empty()) {
    open_call& up = stack.back();
    up.inner += vdl_cycles_now() - done.at;
    up.inner_mults += kq_n_mults - done.mults_at;
    up.inner_divides += kq_n_divides - done.divides_at;
    up.inner_stubs += (stub_log ? u32(stub_log->size()) : 0u) - done.stubs_at;
    up.stubs_seen = stub_log ? u32(stub_log->size()) : 0u;
  }
  // An unwind that a stub began by returning straight to the test comes
  // down to the test's own call of the routine: the routine did not return.
  const bool to_test = sh_n == done.depth && kq_ret_to == GuestTest::kHostSite + 8;
  const bool returned = sh_target == done.depth && !to_test;
  // Left by its own eret: the interrupt's mark was the unwind's target.
  const bool by_eret = returned && kq_ret_to == KQ_IRQ_MARK && !done.tail_jumped && !done.jumped;
  if (done.by_address) hold_stretches(done, all, returned);
  if (!done.range) return;
  held.insert(done.routine->start);
  (done.by_address ? held_by_address : held_by_count).insert(done.routine->start);
  // The return's pair, charged by the call that entered it; a tail jump
  // has none, and its pair is among the calls; an eret is charged by the
  // routine that runs it.
  const s64 exit_words = returned && !by_eret ? 2 : 0;
  hold_range(done, instructions(minus(all, done.stretch)) + exit_words, returned);
  // Where its words were charged: its return is a place too, where it ends
  // its range (a routine that runs into code past its range returns there).
  if (returned && !done.jumped && !done.tail_jumped && held_count(*done.range) == s64(done.range->count))
    lump_return(done.lumps, instructions(all), by_eret);
  {
    const std::string lump = lump_fault(done.lumps, returned, held_count(*done.range));
    if (!lump.empty()) broke_lumps.insert(done.range->start);
    if (!lump_held(done.range->start))
      lump_passed_over(done.range->start, !lump.empty());
    else if (!lump.empty())
      fault_line(done, lump);
  }
  // By its places: a call of a routine that charges by count, entered at
  // its start, that returned, made all its charges at places the check sees
  // when they and its calls' pairs with the return's are what it ran.
  if (returned && done.entry == done.range->start && !done.by_address && !done.jumped) {
    place_record& rec = place_records[done.range->start];
    rec.words = held_count(*done.range);
    ++rec.calls;
    s64 pairs = 0;
    for (const stretch& s : done.path)
      if (s.placed) {
        rec.sites.insert(s.first);
        ++pairs;
      }
    // The return's pair is charged with the call's; an eret's word by the
    // eret itself, at no place.
    if (done.places_differ || instructions(all) != done.place_words + 2 * pairs + (by_eret ? 1 : 0)) ++rec.off;
    for (const auto& [at, words] : done.places) rec.places[at].insert(words);
  }
  if (returned && done.entry == done.range->start && below_held(done.range->start)) {
    const bool ok = done.by_address ? hold_named_range(done) : hold_below(done, instructions(all) + exit_words);
    (ok ? held_below : broke_below).insert(done.range->start);
  } else if (!returned && done.entry == done.range->start && below_held(done.range->start) && !done.by_address &&
             !done.jumped && !done.tail_jumped) {
    if (const u32 site = open_site(done)) {
      // A pass that stated no words leaves the path's words unknown: the
      // call is not held from below (the routine stays listed).
      const bool ok = done.passes == done.stated && hold_below_cut(done, instructions(all), site);
      (ok ? held_below : broke_below).insert(done.range->start);
    }
  }
}

inline void measured(u32 pc) {
  const kq_routine* r = kq_routine_at(pc);
  if (!r) return;
  if (!armed) {  // outside a case's SetUp and TearDown: run as it stands
    r->fn(pc);
    return;
  }
  call_entered(r, pc);
  r->fn(pc);
  call_left();
}

inline void report();
// Turned on for a case (what an earlier row of its table left is reported
// first; what ran outside a case is dropped): every written routine's
// entries measured from here.
inline void arm(const guest_call_list* log) {
  if (armed) report();
  armed = true;
  static bool wrapped = false;
  if (!wrapped) {
    kq_set_entry_wrap(measured);
    wrapped = true;
  }
  g::loop_seen = passes_seen;
  g::charge_seen = charge_check::charge_seen;
  gx::stretch_seen = charge_check::stretch_seen;
  gx::left_out_seen = charge_check::left_out_seen;
  gx::pass_seen = charge_check::pass_seen;
  kq_computed_jump_seen = computed_jump_seen;
  stub_log = log;
  stack.clear();
  reported.clear();
  faults.clear();
}
// The faults seen since arm(), reported as failures of the case.
inline void report() {
  for (const std::string& f : faults) ADD_FAILURE() << "charge: " << f;
  faults.clear();
  reported.clear();
}
inline void disarm() {
  report();
  write_held();
  armed = false;
  g::loop_seen = nullptr;
  g::charge_seen = nullptr;
  gx::stretch_seen = nullptr;
  gx::left_out_seen = nullptr;
  gx::pass_seen = nullptr;
  kq_computed_jump_seen = nullptr;
  stub_log = nullptr;
  stack.clear();
}

}  // namespace charge_check
