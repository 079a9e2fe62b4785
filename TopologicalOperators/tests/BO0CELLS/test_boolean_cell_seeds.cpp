// Cell booleans of pairs the invariant harness drew and found faulty: the
// union, intersection and difference of each pair keep the volume balance
// in both operand orders, and every result passes the body checker.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "KROBodyChecker.h"
#include "KROBooleanCell.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"

namespace {
using namespace kro_fixtures;

// The pair's two solids, built anew in a factory, and where known the
// bounds of their common volume certified by their closed forms (the
// harness's subdivision of space into cubes wholly inside both, wholly
// outside either, or neither).
struct SeedPair {
  const char* name;
  KROBody* (*first)(KROGeoFactory*);
  KROBody* (*second)(KROGeoFactory*);
  double low = 0, high = 0;
};

// The pairs as the harness printed them. Seed 107 (a turned ball and a box
// holding a cap of it) lost part of the cap in the intersection (7.78
// against 12.99); the others raised "TopObIntLoopArea". In each, a face's
// loop passes a pole of the sphere and leaves it along the sphere's seam.
// Seed 102: sphere and box.
KROBody* Seed102A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.039252301359862476, -0.96605382403445961, 0.25534146922572576), KROMathDirection(0.20883231811794839, 0.2419642570192666, 0.94754544019513842), KROMathDirection(-0.97716340483433917, 0.090516890100754172, 0.19224560556498926)), 3.1241379032141299).body; }
KROBody* Seed102B(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-3.614268614329144, -2.7356684321085361, -2.5919643981118252), KROMathPoint(5.7900513993255958, -2.7356684321085361, -2.5919643981118252), KROMathPoint(-3.614268614329144, 7.2228865022885955, -2.5919643981118252), KROMathPoint(-3.614268614329144, -2.7356684321085361, 2.1607824447850739)).body; }

// Seed 107: sphere and box.
KROBody* Seed107A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.090835929834365059, -0.78026159172578924, 0.61882201183269503), KROMathDirection(-0.031785306698341072, 0.62334588376857092, 0.78129994462234009), KROMathDirection(-0.99535849226759443, 0.051300659511521525, -0.08142305695848219)), 4.6198253698900107).body; }
KROBody* Seed107B(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(3.2878842775945269, -1.8223072815951591, -3.8690413626997691), KROMathPoint(6.3852812898215117, -1.8223072815951591, -3.8690413626997691), KROMathPoint(3.2878842775945269, 1.6031986334181458, -3.8690413626997691), KROMathPoint(3.2878842775945269, -1.8223072815951591, 1.004873514658235)).body; }

// Seed 108: sphere and seamed cylinder.
KROBody* Seed108A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.093300714606183735, 0.76981745747354524, -0.63140799711671536), KROMathDirection(-0.73064847369089758, 0.37786291132754574, 0.56865844593765869), KROMathDirection(0.67634886304860242, 0.51439352874238009, 0.52721107067362016)), 2.0139911436876479).body; }
KROBody* Seed108B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.6079525403927244, 0.46411736528361502, -2.0338013735559466), KROMathPoint(-3.4601810887287492, 1.8372647857940401, 1.0075419803028745), 2.855552163178273).body; }

// Seed 113: sphere and cylinder.
KROBody* Seed113A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.32091956839066471, -0.81818976875158966, -0.47704940303302934), KROMathDirection(0.65422076662920192, -0.55571614600205621, 0.51300560775075432), KROMathDirection(-0.68483999527995509, -0.14746208795090884, 0.71361692348353789)), 3.2785331512839404).body; }
KROBody* Seed113B(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(2.4125972986725843, 2.3103911461361482, 2.7426382374341731), KROMathPoint(-4.2816043495239642, -0.86658898717790145, 0.56129796389914133), 3.7715766624596072).body; }

// Seed 115: sphere and turned box.
KROBody* Seed115A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.17936664462542706, 0.60643818474674582, 0.77463561425801208), KROMathDirection(0.54154148916834732, 0.71823420755062528, -0.43688950389481113), KROMathDirection(-0.8213162742239708, 0.34113391972244161, -0.45723869751986018)), 4.6960943955013175).body; }
KROBody* Seed115B(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-2.2306304417077105, 7.5184757380960781, -2.2490900964132736), KROMathPoint(-0.16367834052567964, 0.93601920853074017, 4.3701273274043135), KROMathPoint(-9.6903315539753585, 5.9393226419946981, -1.4900670944647949), KROMathPoint(-1.9246297084691744, 4.6614195729712842, -5.1858325575454796)).body; }

// Seed 117: spline solid and sphere.
KROBody* Seed117A(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(1.3169819171691959, -6.1420703964572319, 0.40762700030669263), KROMathVector(0.34512381220682387, 2.5733798958065299, 4.5043463863788284), KROMathVector(2.4535043907194427, 8.3316819850670694, -4.9479644315573461), KROMathVector(-5.4325920372646586, 1.3790789120408646, -0.37163595543486766), -0.0069059767082833012).body; }
KROBody* Seed117B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(-0.48244919090627358, -3.6368485181466532, 0.88636143992455807), KROMathDirection(-0.58259897122534476, -0.2432671674852375, 0.77549953188308218), KROMathDirection(-0.52431010622147878, -0.61657916512091215, -0.58730660276623892), KROMathDirection(0.62102926762044941, -0.74876646450178874, 0.23167095285404216)), 4.7456120425590846).body; }

// Seed 123: frustum and sphere.
KROBody* Seed123A(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(-0.7691952111185073, 0.93382524956411272, -3.8139853596404358), KROMathPoint(0.7691952111185073, -0.93382524956411272, 3.8139853596404358), 3.3721703088232209, 1, 1.6442328046974715).body; }
KROBody* Seed123B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(-0.31575457382484401, -2.3937909996900966, -2.494487316920468), KROMathDirection(0.74716211910412067, -0.10993387257619426, 0.65548707953417429), KROMathDirection(0.40609505700100712, -0.70521896431032205, -0.58116522354355105), KROMathDirection(0.52615166297864024, 0.70041470289927377, -0.4822692935563424)), 3.0147203166553265).body; }

// Seed 141: sphere and box.
KROBody* Seed141A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.47432299519312038, 0.87746585843272007, 0.071213506555687006), KROMathDirection(0.16441276741352931, 0.0088244581356242361, 0.98635215356891548), KROMathDirection(0.86486191854101879, 0.4795579174860346, -0.14845223350965719)), 4.7021596265346428).body; }
KROBody* Seed141B(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-5.7853864918928775, -2.8761223562156051, -2.0139210521242172), KROMathPoint(3.7740643060099011, -2.8761223562156051, -2.0139210521242172), KROMathPoint(-5.7853864918928775, 3.7223169644951284, -2.0139210521242172), KROMathPoint(-5.7853864918928775, -2.8761223562156051, 1.1143378242352489)).body; }

// Seed 146: turned box and sphere.
KROBody* Seed146A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(3.1831108753465269, -2.2558287502335297, -4.9083688941367196), KROMathPoint(4.2085110343226857, -3.1096954028969259, 3.4541674497980477), KROMathPoint(1.9015957222158728, 4.3696141995577253, -4.0747329792677478), KROMathPoint(-2.9269958811920311, -3.5157475468943291, -4.2878033646670204)).body; }
KROBody* Seed146B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(2.9896725481497857, -0.17052629923074941, -3.8271390543184278), KROMathDirection(0.25160064852667291, 0.13079444398950346, -0.95895251555143979), KROMathDirection(-0.69536562761933784, -0.66473910859549123, -0.27310906508066729), KROMathDirection(-0.6731743886887871, 0.73553703572637896, -0.076298830189784686)), 4.2244995188504646).body; }

// Seed 153: sphere and sphere.
KROBody* Seed153A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.8725225085212075, 0.45840572050208606, -0.16902268349195856), KROMathDirection(0.13752153405437809, 0.56239259202757863, 0.81535415624367313), KROMathDirection(0.46882011453775108, 0.68817059501512057, -0.55374085307239629)), 4.8336288658464559).body; }
KROBody* Seed153B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(-1.0146784875751245, -1.8800630794097863, -1.7370062975443372), KROMathDirection(0.61477607481778584, -0.10716063557447203, 0.78138785248742604), KROMathDirection(-0.74291510168554686, 0.25396807034568591, 0.61933623415108086), KROMathDirection(-0.26481602957372091, -0.96125793491037781, 0.076522238941671331)), 3.5073556945594175).body; }

// Seeds 138 and 157: a sliver piece whose loop the cut recorded the wrong
// way round ("TopObIntLoopArea" on an inner loop of the union and on the
// outer loop of the same sliver in the intersection).
// Seed 138: spline solid and spline solid.
KROBody* Seed138A(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(-4.2614449417726723, -2.0747201207708246, 3.4788922078508535), KROMathVector(7.846228224589793, 3.0793046991448598, 1.0716249281749584), KROMathVector(1.8106011650202261, -3.2518363893420288, -3.912744822991955), KROMathVector(-1.1339395060646742, 4.3219719317388181, -4.1166645208847106), -1.5504441788934269).body; }
KROBody* Seed138B(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(1.2954670269812449, 4.7711087588454086, -4.5902004766803826), KROMathVector(-4.5102206505454285, 1.168191971062472, 2.4810710829618521), KROMathVector(-4.0200906732550639, -7.8236534378257589, -3.62422781954408), KROMathVector(2.0173437921929023, -3.4984532869179721, 5.3144509894380469), 2.6133723835567437).body; }

// Seed 157: spline solid and torus.
KROBody* Seed157A(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(-3.0589674670214211, -4.0718932869478195, 1.7753032958709249), KROMathVector(2.316381467121885, 3.2570185502056006, 3.5042652369818152), KROMathVector(5.7770846208005864, -0.20029938167941941, -3.6325883136792991), KROMathVector(-1.9755311538796299, 5.0870674053694573, -3.422283515044366), -1.0373995944925967).body; }
KROBody* Seed157B(KROGeoFactory* f) { return kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(-0.0143351011548958, -1.1170339133993312, -0.50274578012132787), KROMathDirection(-0.51627374838815043, -0.77485722532884282, 0.36477074592260794), KROMathDirection(0.46685686105511925, -0.61170434828241549, -0.63864110545606634), KROMathDirection(0.71798752636171193, -0.15941791194239222, 0.67755430877599609)), 3.1104088185996828, 1.4742748344286636).body; }

// Seeds 145, 70 and 272: a piece of a seamed cylinder's face straddling its
// seam (the curve where the other solid cuts the cylinder touches the seam
// twice): in the face's parameters the piece lies at both ends of the
// window, each part closed by the seam, and its edges make two loops; the
// face was built with one loop, and the cell disconnection raised
// "TopOpIntDisconnect".
// Seed 145: seamed cylinder and sphere.
KROBody* Seed145A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-0.22078760413466683, -5.3007696773661284, 2.4904761200497365), KROMathPoint(0.22078760413466683, 5.3007696773661284, -2.4904761200497365), 2.6140502107702988).body; }
KROBody* Seed145B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(1.4322698788833887, -0.40264330079172117, 0.27398895936451445), KROMathDirection(0.55506816024948713, 0.83130156077076989, -0.028931860246651706), KROMathDirection(0.73841522837463514, -0.47643792265417112, 0.47723144946808943), KROMathDirection(0.38293901339728398, -0.28625970886078278, -0.87830125304547679)), 3.1667115535824246).body; }

// Seed 70: seamed cylinder and seamed cylinder.
KROBody* Seed70A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-2.6401701620750062, 0.18003060082526384, 1.9984247277418272), KROMathPoint(2.6401701620750062, -0.18003060082526384, -1.9984247277418272), 3.4796096984014295).body; }
KROBody* Seed70B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(4.5248574728459321, 3.5562838272952297, 4.8768324165232286), KROMathPoint(-0.46928040828578022, 3.3375530260701871, -4.1577144506531081), 3.5339209596369701).body; }

// Seed 272: box and seamed cylinder.
KROBody* Seed272A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-3.9164276048075677, -4.5667548873554082, -4.7714799717780974), KROMathPoint(3.9164276048075677, -4.5667548873554082, -4.7714799717780974), KROMathPoint(-3.9164276048075677, 4.5667548873554082, -4.7714799717780974), KROMathPoint(-3.9164276048075677, -4.5667548873554082, 4.7714799717780974)).body; }
KROBody* Seed272B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-1.5794838190520588, -6.9198663469709203, 2.1971308373813554), KROMathPoint(2.3634156321484712, 3.0376926100993065, -2.5598297897672579), 3.0200592380756133).body; }

// Seeds 29, 41 and 234, silently wrong volumes: a box face cuts the ball
// along a circle lying inside both faces, in the ball's face next to its
// closing meridian. Placing the circle among the pieces of that face read
// the meridian edge on its pcurve a period away, so the circle lay in no
// piece: the piece around it got no hole, the cap stayed in the
// intersection, and the shells still closed (seed 29's intersection 0.100
// too large, the cap's volume).
// Seed 29: box and sphere.
KROBody* Seed29A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-1.7778427458409776, -3.339533503318886, -4.2169214016395609), KROMathPoint(1.7778427458409776, -3.339533503318886, -4.2169214016395609), KROMathPoint(-1.7778427458409776, 3.339533503318886, -4.2169214016395609), KROMathPoint(-1.7778427458409776, -3.339533503318886, 4.2169214016395609)).body; }
KROBody* Seed29B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0.3226900035320418, 0.97908578566895421, 1.527413266836954), KROMathDirection(-0.86895590077583074, -0.27324752785568313, -0.41261535481319939), KROMathDirection(0.49385439611634696, -0.42488298058921931, -0.75867139674708939), KROMathDirection(0.03199184182604984, -0.86302389383282951, 0.50414906598167797)), 2.4748825624540367).body; }

// Seed 41: turned box and sphere.
KROBody* Seed41A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-5.3088622935160457, -1.9858218411793747, 4.9739901651913705), KROMathPoint(0.51220327983776137, -7.5162146011959425, -0.33503920477209803), KROMathPoint(-7.0743259261052014, 2.2324084057917117, -1.3558579574676166), KROMathPoint(1.2532603527513944, 3.2979843542248561, 6.664887327431086)).body; }
KROBody* Seed41B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0.20687024901846626, 0.71187019856760525, 0.12015559660834547), KROMathDirection(-0.031794840188522376, 0.52445810566859274, -0.85084239641422288), KROMathDirection(-0.93331059327571864, 0.28904117643514848, 0.21304115753607725), KROMathDirection(0.35765964913128323, 0.80087383133892975, 0.48029228773715582)), 4.161749070542399).body; }

// Seed 234: turned box and sphere.
KROBody* Seed234A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(2.9656413730038347, 1.8382911103466695, 3.900863359337396), KROMathPoint(0.071567917267144399, -3.0473272921390677, 4.2543803680060295), KROMathPoint(-1.6206291995605433, 4.4359763212200178, 2.2553831122405272), KROMathPoint(4.514702655297234, 0.44964208126571958, -2.6089001209091607)).body; }
KROBody* Seed234B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(2.0847913129388465, 0.038294255860373556, 1.1044376464548649), KROMathDirection(0.11477788130922439, 0.630441329062713, -0.76770421945682032), KROMathDirection(0.39214253695790718, -0.7388045276166737, -0.5480803779386012), KROMathDirection(-0.91271587510592911, -0.23814197568413578, -0.33202128056327118)), 4.8653969869618674).body; }

// Seeds 241, 114, 196, 238 and 250: a piece of a seamed cylinder's face
// straddling the seam, whose loop came back to its vertex on the seam with
// another edge still to take across the parameter window: the walk took it,
// made one loop of both parts, the seam's two uses the same way round, and
// the volumes' walk went through (an open shell, or a shell whose edge is
// used twice the same way).
// Seed 241: sphere and seamed cylinder.
KROBody* Seed241A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0.86169071437405409, -0.4630246910046194, -0.2075987675339358), KROMathDirection(-0.49296828495762468, -0.86085199948055657, -0.12615904650981613), KROMathDirection(-0.12029706059364287, 0.21104968730231388, -0.97004466222031493)), 3.701106423851189).body; }
KROBody* Seed241B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-3.587984066090633, -3.0318180762075588, -4.107461376589149), KROMathPoint(2.8026416957991964, -2.4398641183391385, 2.8379205143568278), 3.9828084406018109).body; }

// Seed 114: turned box and seamed cylinder.
KROBody* Seed114A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(0.10910381309156492, -3.0719044371727677, 3.2111826329693942), KROMathPoint(-1.7010984351341893, -2.9115580587682257, -2.8964267986336063), KROMathPoint(-2.0641794727901548, -0.23832440700848645, 3.9297021511270955), KROMathPoint(3.8743817210159088, 0.077978028603944427, 2.177907280475905)).body; }
KROBody* Seed114B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(4.3342180670065087, -7.9608317274664868, -1.7715312306864335), KROMathPoint(-1.6184885008903174, 1.7939007165782614, 0.1343811227627616), 2.6647952354556388).body; }

// Seed 196: seamed cylinder and spline solid.
KROBody* Seed196A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(0.93854115805098859, -2.5027221759451659, 0.87897513238539993), KROMathPoint(-0.93854115805098859, 2.5027221759451659, -0.87897513238539993), 3.0972088585098123).body; }
KROBody* Seed196B(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(5.0227761204131012, -3.9392005098744365, 5.1192989474424806), KROMathVector(-7.9212899482922881, 1.8738746093584968, 1.5105281314712873), KROMathVector(0.56423440647079504, 6.2684876716852536, -4.8174511966898157), KROMathVector(-2.7212111013011615, -5.4889256121425927, -7.4609294404133717), -4.871582981403316).body; }

// Seed 238: seamed cylinder and seamed cylinder.
KROBody* Seed238A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.9551321152684435, 1.553313928827593, 3.319658481413172), KROMathPoint(-2.9551321152684435, -1.553313928827593, -3.319658481413172), 2.2894950157928378).body; }
KROBody* Seed238B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-1.5063748401910879, 4.0853684828797796, -4.3782334015742697), KROMathPoint(-0.10575723744865384, -3.10702754991352, 3.6288144094380259), 1.8922700458699657).body; }

// Seed 250: sphere and seamed cylinder.
KROBody* Seed250A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0.20353407972377241, -0.030834297453398649, -0.97858220119290562), KROMathDirection(0.15735534390686606, -0.98548030626577621, 0.06377979073549854), KROMathDirection(-0.9663400923768759, -0.16696649982217213, -0.1957268857418)), 3.9805847439170146).body; }
KROBody* Seed250B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(1.5915734031191302, -0.28345521688728892, -4.0418213801072573), KROMathPoint(-0.14831352509454088, 0.97978440523090315, 3.1806856976266666), 2.790828442835819).body; }

// Seeds 37 and 271: a cut reaching the cylinder's seam at a vertex where
// the two regions of its face on either side of an earlier cut meet without
// a scar between them: the cut took the region of whichever side reached
// that vertex first, while its other end lies on the other region's edge
// alone, and a loop was built of the cut alone ("TopObInNotHeadToTail").
// Seed 37: seamed cylinder and box.
KROBody* Seed37A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(0.35790272938630802, 2.5027334148801588, -1.1871577946822716), KROMathPoint(-0.35790272938630802, -2.5027334148801588, 1.1871577946822716), 2.043368828958517).body; }
KROBody* Seed37B(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-4.2018119695384719, -4.7293028937213588, 0.12259357804882054), KROMathPoint(5.5162095246108098, -4.7293028937213588, 0.12259357804882054), KROMathPoint(-4.2018119695384719, 4.9569919888487313, 0.12259357804882054), KROMathPoint(-4.2018119695384719, -4.7293028937213588, 5.8923488532689801)).body; }

// Seed 271: seamed cylinder and spline solid.
KROBody* Seed271A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-0.61973665753106721, 2.9342622882068512, 0.29320850423453076), KROMathPoint(0.61973665753106721, -2.9342622882068512, -0.29320850423453076), 3.0333033586651408).body; }
KROBody* Seed271B(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(1.7673228267719365, 5.7228300675398369, 0.015386963226962425), KROMathVector(-0.26783287675803996, -4.6060948150394578, -5.0712672565818675), KROMathVector(2.0495890130969672, -4.3819872928223385, 3.871793899642086), KROMathVector(-5.960727405482098, -1.3924140200739896, 1.579500618200657), 2.2914228355453017).body; }

// Seeds 179, 293 and 366: a region of the cylinder's face lying on both sides of its
// seam, both uses of a piece of the seam among its edges: its outer edges
// made two rings joined only across that piece, the walk from one met no
// cut, and the cut (from the top circle to the seam, in the other ring) was
// taken for an inner loop of its own ("TopObInNotHeadToTail").
// Seed 179: seamed cylinder and spline solid.
KROBody* Seed179A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.2420085269088679, 2.0547573050913499, 1.7248480664975681), KROMathPoint(-2.2420085269088679, -2.0547573050913499, -1.7248480664975681), 1.9267705160419335).body; }
KROBody* Seed179B(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(-0.11705219931287469, -4.4615594387832642, 2.3716986019485211), KROMathVector(0.94815267921106861, 1.0538935629265349, -4.4769113447606621), KROMathVector(-4.9669522698803847, 2.9634047497080105, -0.35433266151090131), KROMathVector(1.4608309534644726, 2.5574728971539531, 0.91143082626523775), 1.8647352564211874).body; }

// Seed 293: seamed cylinder and sphere.
KROBody* Seed293A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(3.3482409117520899, -1.2547055750161018, -3.7062159492904891), KROMathPoint(-3.3482409117520899, 1.2547055750161018, 3.7062159492904891), 2.2972195496013343).body; }
KROBody* Seed293B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(-3.0151555469081015, 0.70872478426043251, -0.32739744278366029), KROMathDirection(0.93963384217192436, 0.31955923998885732, 0.12235250215247356), KROMathDirection(0.16823209339728787, -0.12005847293160661, -0.97840887456548398), KROMathDirection(-0.29797014178671222, 0.93992970759258088, -0.16657112411379127)), 3.6054988863745483).body; }

// Seed 366: seamed cylinder and sphere.
KROBody* Seed366A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(4.6100580255807992, 3.6871642149212307, 0.0062696079580094035), KROMathPoint(-4.6100580255807992, -3.6871642149212307, -0.0062696079580094035), 2.8788345949223069).body; }
KROBody* Seed366B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(-2.208747211589785, 0.15813346297696051, 3.6204811401695145), KROMathDirection(0.23609027191176901, 0.8645088192683128, 0.4437182494736211), KROMathDirection(0.97007742012029718, -0.18305370696413253, -0.15950278787356009), KROMathDirection(-0.056667296400793522, 0.46809811126941875, -0.88185768451866853)), 4.5060238105383776).body; }

// Seeds 20, 105, 220 and 58: one operand lies whole inside the other (a
// ball in a ball, a frustum in a spline solid, a ball in a seamed cylinder
// or in a cylinder), so the cutting leaves it untouched. The union's merge
// of the cells sharing its boundary removed it from its frozen body
// ("TopObInFrozen") and began the merged cell with an empty inner shell; the
// outer solid's piece inside the other took its faces the wrong way round
// (a negative volume), and its piece around the other began with the cavity
// ("TopObIntShellLocation").
// Seed 20: sphere and sphere.
KROBody* Seed20A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.64411661665202868, -0.73582608290394913, -0.20898267839936926), KROMathDirection(-0.76492052277355715, 0.61845546599352907, 0.18002619371234552), KROMathDirection(-0.0032214891854049875, 0.27581300241460244, -0.96120591431101321)), 2.3074836598875565).body; }
KROBody* Seed20B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(-0.21657568895505175, 0.5323792236629048, 0.49738011578036717), KROMathDirection(-0.49635042998738371, 0.11538297881696624, -0.86042025711315206), KROMathDirection(-0.54193217451841236, 0.73310478673207413, 0.41093416734589649), KROMathDirection(0.67819301741693294, 0.67025677159566521, -0.30134712750758386)), 3.1052797012935778).body; }

// Seed 105: frustum and spline solid.
KROBody* Seed105A(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(-2.0591630656209525, -0.28954645620352526, 0.99938624716813296), KROMathPoint(2.0591630656209525, 0.28954645620352526, -0.99938624716813296), 2.2430548270213797, 1, 0.99963759854985823).body; }
KROBody* Seed105B(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(-0.68394440301551773, -6.8680652679017573, 1.0566578851463115), KROMathVector(-5.7432323105613694, 4.2707618549728643, -0.25571745778566285), KROMathVector(2.3099894471146367, 3.424413646673901, 5.310740846161278), KROMathVector(3.9221184563145375, 4.9799652866126944, -4.9171130899249915), 2.6930870873813504).body; }

// Seed 220: sphere and seamed cylinder.
KROBody* Seed220A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0.8539092978046251, 0.18399076365701356, -0.48681239714259644), KROMathDirection(-0.51922654640503507, 0.23783622266572002, -0.82087619328154593), KROMathDirection(-0.035252015986494405, 0.95371973350508543, 0.29862345067304569)), 2.7989872152095661).body; }
KROBody* Seed220B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.4228146833669131, -3.1824324421329848, 3.0694217539755235), KROMathPoint(-2.6479570985575949, 2.3792940343919486, -4.0423520630546896), 3.9736367949526215).body; }

// Seed 58: cylinder and sphere.
KROBody* Seed58A(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(-2.9469812142576814, -1.6400074507679869, 0.49416391938555543), KROMathPoint(2.9469812142576814, 1.6400074507679869, -0.49416391938555543), 3.5217772389299484).body; }
KROBody* Seed58B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(-0.040211724120296888, -0.67319820304510092, -0.10336355746843033), KROMathDirection(-0.76063177286854344, 0.12343692501449297, 0.63734027932166881), KROMathDirection(-0.48221226487807645, -0.76473067274002604, -0.42738545807238565), KROMathDirection(0.43463851382961016, -0.63241625826156112, 0.641201246554024)), 2.1157507254801735).body; }

// Seeds 149, 13 and 89, silently empty intersections (13 and 89 are mended
// by the same change; 149 was traced): the box cuts the seamed cylinder's
// face in a curve crossing the seam twice, and
// the region outside the cut lies on both sides of the seam, across a piece
// of it below the curve. The walk of that region kept to one side of the
// seam, so the part past it was left with the pieces inside, joined to them
// at the vertex where the curve meets the seam: a piece of the face inside
// the box held a part outside it, the inside pieces no longer closed a
// shell, and the box's volume was left uncut: the intersection was empty
// and the difference the whole box, with no error. The intersection's
// bounds are the harness's.
// Seed 149: box and seamed cylinder.
KROBody* Seed149A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-2.5879883560983004, -4.2640448884133315, -2.7474000773109548), KROMathPoint(2.5879883560983004, -4.2640448884133315, -2.7474000773109548), KROMathPoint(-2.5879883560983004, 4.2640448884133315, -2.7474000773109548), KROMathPoint(-2.5879883560983004, -4.2640448884133315, 2.7474000773109548)).body; }
KROBody* Seed149B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-6.087326668699041, -0.1858147525272229, -0.69117659320507507), KROMathPoint(-2.6696054045066626, -3.4351594581318352, -3.8930006659139487), 3.3470079823237291).body; }

// Seed 13: seamed cylinder and seamed cylinder.
KROBody* Seed13A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.1430458936454087, 2.3656868211611544, 1.1641321471215613), KROMathPoint(-2.1430458936454087, -2.3656868211611544, -1.1641321471215613), 3.5414418861422319).body; }
KROBody* Seed13B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(4.5631790540141317, 7.3886743212147232, -1.0953474151288058), KROMathPoint(-2.7813723596102009, -0.11604119161517623, -0.53826577775456119), 3.9163593651614925).body; }

// Seed 89: spline solid and seamed cylinder.
KROBody* Seed89A(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(-5.9281583551073149, -1.2716534833523228, 2.1043713682426817), KROMathVector(3.2439336033020432, -1.4720322740589122, -7.2478788161623404), KROMathVector(5.2594677376984569, 6.8717619311584652, 0.95833677185652999), KROMathVector(3.3529153692141285, -2.8564226903949077, 2.0807993078204472), 0.29241148148424134).body; }
KROBody* Seed89B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(0.26843348059085437, -5.8985398561467974, -2.3731048498071066), KROMathPoint(3.9731037809108738, 3.0668825985253716, -3.5133521657916389), 2.6346215247486411).body; }

// Seed 317: the region walked across the seam holds a closed cut (the
// box's corner poking into the cylinder's face) which the point-in-region
// test, reading the region in the face's parameters at one end of the
// window, placed in no region: the region lying on both sides of the seam
// takes it.
// Seed 317: seamed cylinder and box.
KROBody* Seed317A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-0.25046773200032302, 1.259128011155193, -1.7144877022335738), KROMathPoint(0.25046773200032302, -1.259128011155193, 1.7144877022335738), 2.9580395845919267).body; }
KROBody* Seed317B(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-5.02329747636528, -5.7578393327336768, -3.9694167443566251), KROMathPoint(1.1119571666325117, -5.7578393327336768, -3.9694167443566251), KROMathPoint(-5.02329747636528, 3.2153668673936453, -3.9694167443566251), KROMathPoint(-5.02329747636528, -5.7578393327336768, 0.52214292924578221)).body; }

// Seeds 167 and 381: a closed cut inside the cylinder's face (in 167 the
// box's corner poking through it) while two regions of the face each lie on
// both sides of the seam: the point-in-region test placed the cut in
// neither, so the region around it got no hole and overlapped
// the piece inside the cut ("TopObIntOpenShell" in the union and in B - A).
// The regions' edges chained into rings by their ends in the parameters
// place it.
// Seed 167: turned box and seamed cylinder.
KROBody* Seed167A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-0.47150916864984183, -2.7618296280867765, -4.0363235946364142), KROMathPoint(4.0925581483382336, -1.7319092768452582, 2.0960415097428511), KROMathPoint(-0.21238548007701985, 0.84685708324618014, -4.8352515384130381), KROMathPoint(-4.3516818369110553, -1.8767774344876988, -1.2971135659662272)).body; }
KROBody* Seed167B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-5.8904078068586045, -3.9972538315743726, -1.50085949171857), KROMathPoint(2.1920486582369114, 3.6010582757972838, 1.1636225505217324), 3.4167205630552031).body; }

// Seed 381: seamed cylinder and seamed cylinder.
KROBody* Seed381A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.4758991631567859, 2.7556436956030157, 1.015994712329324), KROMathPoint(-2.4758991631567859, -2.7556436956030157, -1.015994712329324), 1.9345450853939481).body; }
KROBody* Seed381B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.5825145936082419, -0.71207985401453844, 5.7869210179503936), KROMathPoint(-2.3023872476705631, 0.56509331243029781, -4.3998354156703412), 3.2574136151017661).body; }

// Seeds 217 and 176 (217 traced, 176 mended by the same change): the
// curve where the other solid cuts the seamed
// cylinder's face crosses the seam, so both regions either side of it lie
// on both sides of the seam, and a closed cut lies in one of them (in 217
// the spline solid's corner inside the cylinder's face). The point-in-region
// test read the region below the curve wrong and placed the cut there: that
// region, inside the other solid, held a part outside it ("TopObIntOpenShell"
// in every operation, both orders). A region lying on both sides of the seam
// is now read by its rings.
// Seed 217: seamed cylinder and spline solid.
KROBody* Seed217A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-3.9149013344105028, -0.69101213624297941, 1.6441639160374284), KROMathPoint(3.9149013344105028, 0.69101213624297941, -1.6441639160374284), 3.7010384325893142).body; }
KROBody* Seed217B(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(1.4954785979904672, 5.8761262076551253, 1.9373570951375729), KROMathVector(-2.0566837767734412, -0.57325409181032905, -7.2592804968790849), KROMathVector(0.64678631136324405, -8.0189886033564672, 0.4500009493832049), KROMathVector(-7.3356200681428518, -0.47294365040786596, 2.1156597649199398), -3.166611352946763).body; }

// Seed 176: seamed cylinder and seamed cylinder.
KROBody* Seed176A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(1.2833729928623785, -0.27999567462479025, 1.6603397470529875), KROMathPoint(-1.2833729928623785, 0.27999567462479025, -1.6603397470529875), 3.2723971413207202).body; }
KROBody* Seed176B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-0.87542217614233908, 1.5488912945807034, -1.818040416432861), KROMathPoint(0.18546911693916002, -2.8826403636743194, 1.2858250412299155), 3.2970490584806469).body; }

// Seed 21, a silently empty intersection (later a "TopOpIntDisconnect"):
// the curve where the ball cuts the seamed cylinder's face ends 0.0009 from
// the corner of the seam and the bottom circle (within the resolution), so
// its end read a hair off the closing line and the walk took it for the
// other side of the window: the region of the face took the bottom circle's
// far arc and missed the cut.
// Seed 21: seamed cylinder and sphere.
KROBody* Seed21A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(2.104038279804135, 0.33289200706317812, -3.1769039439141129), KROMathPoint(-2.104038279804135, -0.33289200706317812, 3.1769039439141129), 1.725257665180145).body; }
KROBody* Seed21B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(-1.6093016739361592, 1.9835360364896308, -3.875768819624688), KROMathDirection(0.56062252166601012, -0.53458918542677158, 0.63238974614203314), KROMathDirection(0.12664868555805106, 0.81005971748371774, 0.57250621355284648), KROMathDirection(-0.81832908945439664, -0.240868547002178, 0.52184273916362733)), 3.7242573841605062).body; }

// Seed 436, a silently wrong intersection and difference in one order and
// open shells in the other: a box face cuts a small cap off the ball along
// a circle lying inside both faces, in the ball's quarter next to its
// closing meridian, which two other box faces cut in two below the pole.
// Chaining the region around the circle, the two pieces of the meridian
// took their copies a period away from the rest of the ring (the first
// tied, the second followed it, its pole end telling nothing): the circle
// lay in no region, the region got no hole and the cap stayed in the
// intersection (169.97 for 169.65, the cap's 0.33). The bounds are the
// harness's.
// Seed 436: box and sphere.
KROBody* Seed436A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-4.7722214333652051, -2.0113223637453532, -2.81260811461188), KROMathPoint(4.7722214333652051, -2.0113223637453532, -2.81260811461188), KROMathPoint(-4.7722214333652051, 2.0113223637453532, -2.81260811461188), KROMathPoint(-4.7722214333652051, -2.0113223637453532, 2.81260811461188)).body; }
KROBody* Seed436B(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0.60569466932737837, 0.46174938401269344, -0.42083169208063109), KROMathDirection(0.82137925142916546, -0.3283188830367133, -0.46641487579534696), KROMathDirection(-0.3620221960701473, 0.33181825264894904, -0.87111226415516985), KROMathDirection(0.44076757466289623, 0.88436607705775516, 0.15368990492307866)), 4.3225686976194115).body; }

// Seed 462, a silently empty intersection in one order, the union and the
// difference raising "TopObIntVertexPoint": an edge of the spline solid's
// side grazes the ball near its equator (it dips 4e-8 inside), crossing the
// sphere twice 0.0012 apart, once on the equator. The curve where that side
// cuts the ball's upper face ends at the second crossing, and the marching
// named the first, on the equator, as its end: the edge got a vertex 0.0012
// off its curve. An end now takes the start it reached. The bounds are the
// harness's.
// Seed 462: sphere and spline solid.
KROBody* Seed462A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(0.90340185670649187, 0.23485550356114995, 0.35875894099841171), KROMathDirection(-0.02345716792529523, -0.80834691629492561, 0.58823891760866098), KROMathDirection(0.42815283085854722, -0.5398315990783823, -0.7247530600585893)), 4.2091018658668222).body; }
KROBody* Seed462B(KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, KROMathPoint(-3.4037673273376421, 4.1078648114473229, 5.3085254937957238), KROMathVector(3.8580802789516362, 2.2757399470286939, -2.9478901311182737), KROMathVector(4.7458881450572417, -2.6315735768781661, 4.1796809915147177), KROMathVector(0.47281196672060344, -8.1168235581687895, -5.6473044616272592), -1.5376408405841113).body; }

// Seed 565, every operation refused in both orders
// ("TopOpIntNotImplemented"): the cylinder's face passes 0.0003 from the
// ball's pole, a vertex of the ball, and the surface/surface intersection
// could not put that start on both surfaces (Newton's step in the sphere's
// parameters runs out of them at the pole). Such a start is now put on
// the solution in closed form, on the cylinder's ruling through it. The bounds
// are the harness's.
// Seed 565: sphere and cylinder.
KROBody* Seed565A(KROGeoFactory* f) { return kro_test::BuildSphere(f, KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(-0.54944033035167594, -0.66070456730099258, 0.51145361288258528), KROMathDirection(-0.6900900004829178, 0.01374135406847682, -0.72359309450951192), KROMathDirection(0.47105319722567202, -0.75052025284863089, -0.46349566928667119)), 2.1873902406408616).body; }
KROBody* Seed565B(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(-2.8734246251548905, -0.0010668935398383071, -6.4402013801333355), KROMathPoint(-0.67174444689941937, 0.030375054956758976, 4.7784440445110592), 3.2413921424899121).body; }

// Seed 586, "TopOpIntDisconnect" in every operation, both orders: an edge
// of the turned box grazes the seamed cylinder (within the resolution), so
// that on one box face the cylinder's curve touches the edge at a vertex:
// two cuts end there, and the region walk took the one on the far side of
// the other, walking two regions as one. On the other box face the plane's
// curve passes 0.0018 from that vertex: its start, more than a resolution
// off the solution, gave the curve a vertex off its end. The walk now turns
// about the vertex in the face's parameters, and the faces are intersected
// again without a start off the solution. The bounds are the harness's.
// Seed 586: turned box and seamed cylinder.
KROBody* Seed586A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(3.8376474673625376, 1.8028331142230105, -2.4305889619761731), KROMathPoint(1.5406712550668686, 1.2545251942550011, -4.4651995077895101), KROMathPoint(4.0068238880319722, -2.3630798959919614, -1.4989075218399959), KROMathPoint(-1.7098476757363033, 2.9113878159599711, 3.5335180676533322)).body; }
KROBody* Seed586B(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(-3.2573817062059334, 2.429055067122146, 1.6336640937661349), KROMathPoint(3.4189606119147555, -2.3426008023457996, -1.6283297866723179), 3.9267236656947091).body; }

// Seed 773, open shells in the union and the difference: a seamed cylinder
// crossing a cylinder of two halves. It failed while the intersection put
// every start of a cylinder and a plane or quadric on the cylinder's ruling
// through it (a ruling nearly along the solution slides the start along);
// the ruling now serves only where Newton cannot correct a start. The
// bounds are the harness's.
// Seed 773: seamed cylinder and cylinder.
KROBody* Seed773A(KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, KROMathPoint(0.52634896770867357, 4.1406037745591284, -0.69007617283528833), KROMathPoint(-0.52634896770867357, -4.1406037745591284, 0.69007617283528833), 3.412115150499694).body; }
KROBody* Seed773B(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(-2.7893542613267255, -0.73900685045509684, -0.3264956995762307), KROMathPoint(4.3085798129768804, -3.8344959106620924, 3.0554966708238256), 2.645825104507455).body; }

// Seed 687, "TopOpIntDisconnect" in every operation, both orders: a turned
// box crossing a cylinder of two halves. On one box face the region to
// build is a four-sided piece with a three-sided hole touching its outer
// boundary at a vertex; the loop walk came back to its start there with the
// other ring's edges left. Each ring is now walked on its own, the largest
// the outer loop and the others its holes. The bounds are the harness's.
// Seed 687: turned box and cylinder.
KROBody* Seed687A(KROGeoFactory* f) { return kro_test::BuildCuboid(f, KROMathPoint(-3.6860755158946712, -3.7088071424474278, 0.79271110081862006), KROMathPoint(-3.9667261954944935, 2.9179962233005798, -1.9290348231407404), KROMathPoint(1.899353370156446, -1.9323888953472488, 4.5419295404621023), KROMathPoint(-1.6187026905566237, -4.6944144704007584, -1.8201836165027416)).body; }
KROBody* Seed687B(KROGeoFactory* f) { return kro_test::BuildCylinder(f, KROMathPoint(0.12125374464919304, 1.814879187381099, 1.0914321980547033), KROMathPoint(-0.01619038532806906, -2.078699711888766, -0.86043928005455927), 3.9261489180865867).body; }

void PrintTo(const SeedPair& p, std::ostream* os) { *os << p.name; }

double VolumeOf(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(body));
  return mp->GetVolume();
}

class HarnessCellPairTest : public ::testing::TestWithParam<SeedPair> {};

TEST_P(HarnessCellPairTest, VolumesAddUp) {
  const SeedPair& p = GetParam();
  // The operands' volumes, measured once: every run builds them the same.
  double operands[2] = {0, 0};
  {
    FactoryScope f;
    operands[0] = VolumeOf(p.first(f));
    operands[1] = VolumeOf(p.second(f));
  }
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order ? "(B, A)" : "(A, B)");
    double volumes[4] = {0, 0, 0, 0};
    const double va = operands[order], vb = operands[1 - order];
    for (int32_t type = 1; type <= 3; ++type) {
      SCOPED_TRACE(type);
      FactoryScope f;
      KROBody* a = order ? p.second(f) : p.first(f);
      KROBody* b = order ? p.first(f) : p.second(f);
      CapturedStreams quiet;
      KROBooleanCell op(f, a, b, type);
      ASSERT_NO_THROW(op.Run());
      quiet.End();
      KROBody* r = op.GetResult();
      ASSERT_TRUE(r);
      KROBodyChecker checker(r);
      EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
      volumes[type] = VolumeOf(r);
    }
    const double tolerance = 1e-6 * (va + vb);
    EXPECT_GT(volumes[2], tolerance);
    if (p.high > 0) {
      EXPECT_GE(volumes[2], p.low);
      EXPECT_LE(volumes[2], p.high);
    }
    EXPECT_NEAR(volumes[1] + volumes[2], va + vb, tolerance);
    EXPECT_NEAR(volumes[3], va - volumes[2], tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HarnessCellPairTest,
                         ::testing::Values(SeedPair{"seed_102", Seed102A, Seed102B},
SeedPair{"seed_107", Seed107A, Seed107B},
SeedPair{"seed_108", Seed108A, Seed108B},
SeedPair{"seed_113", Seed113A, Seed113B},
SeedPair{"seed_115", Seed115A, Seed115B},
SeedPair{"seed_117", Seed117A, Seed117B},
SeedPair{"seed_123", Seed123A, Seed123B},
SeedPair{"seed_141", Seed141A, Seed141B},
SeedPair{"seed_146", Seed146A, Seed146B},
SeedPair{"seed_153", Seed153A, Seed153B},
SeedPair{"seed_138", Seed138A, Seed138B},
SeedPair{"seed_157", Seed157A, Seed157B},
SeedPair{"seed_145", Seed145A, Seed145B},
SeedPair{"seed_70", Seed70A, Seed70B},
SeedPair{"seed_272", Seed272A, Seed272B},
SeedPair{"seed_29", Seed29A, Seed29B},
SeedPair{"seed_41", Seed41A, Seed41B},
SeedPair{"seed_234", Seed234A, Seed234B},
SeedPair{"seed_241", Seed241A, Seed241B},
SeedPair{"seed_114", Seed114A, Seed114B},
SeedPair{"seed_196", Seed196A, Seed196B},
SeedPair{"seed_238", Seed238A, Seed238B},
SeedPair{"seed_250", Seed250A, Seed250B},
SeedPair{"seed_37", Seed37A, Seed37B},
SeedPair{"seed_271", Seed271A, Seed271B},
SeedPair{"seed_179", Seed179A, Seed179B},
SeedPair{"seed_293", Seed293A, Seed293B},
SeedPair{"seed_366", Seed366A, Seed366B},
SeedPair{"seed_20", Seed20A, Seed20B},
SeedPair{"seed_105", Seed105A, Seed105B},
SeedPair{"seed_220", Seed220A, Seed220B},
SeedPair{"seed_58", Seed58A, Seed58B},
SeedPair{"seed_149", Seed149A, Seed149B, 17.57, 19.44},
SeedPair{"seed_13", Seed13A, Seed13B, 153.7, 159.2},
SeedPair{"seed_89", Seed89A, Seed89B, 84.3, 90.2},
SeedPair{"seed_317", Seed317A, Seed317B, 52.2, 57.0},
SeedPair{"seed_167", Seed167A, Seed167B, 112.0, 121.6},
SeedPair{"seed_381", Seed381A, Seed381B, 76.2, 82.3},
SeedPair{"seed_217", Seed217A, Seed217B, 180.0, 194.6},
SeedPair{"seed_176", Seed176A, Seed176B, 116.9, 123.9},
SeedPair{"seed_21", Seed21A, Seed21B, 10.36, 12.20},
SeedPair{"seed_436", Seed436A, Seed436B, 162.8, 178.6},
SeedPair{"seed_462", Seed462A, Seed462B, 132.6, 141.6},
SeedPair{"seed_565", Seed565A, Seed565B, 40.39, 42.12},
SeedPair{"seed_586", Seed586A, Seed586B, 104.15, 113.80},
SeedPair{"seed_773", Seed773A, Seed773B, 116.36, 126.05},
SeedPair{"seed_687", Seed687A, Seed687B, 116.46, 127.17}),
                         [](const ::testing::TestParamInfo<SeedPair>& info) { return std::string(info.param.name); });

}  // namespace
