-- The credit tools: help texts of the two calculators (SUBSECTIONID 99, kind HELP: PAGE0 with
-- the introduction, PAGE1.<tag> for each edit of the values page, PAGE2 with the result) and the
-- exemption text of every state.

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES
(2600, 2, 99, 0, 'PAGE0', 'frmCalcDTI', 'HELP', '', 1, '',
'Debt to Income Calculator

Lenders compare what you pay on your debts each month with what you earn. They use two ratios:
- Front-end ratio: your monthly housing costs (rent, or the mortgage payment with property tax, home insurance and association dues) divided by your monthly income before taxes.
- Back-end ratio: your housing costs plus all your other monthly debt payments (car loans, credit cards, student loans, personal loans, support payments) divided by the same income.

Many lenders look for about 28% or less for the front-end ratio and 36% or less for the back-end ratio.

Click Get Started.'),
(2601, 2, 99, 0, 'PAGE1.1', 'frmCalcDTI', 'HELP', '', 1, '',
'Monthly Housing Costs

Enter what you pay each month for your home: rent, or the mortgage payment with property tax, homeowner''s insurance and association dues.'),
(2602, 2, 99, 0, 'PAGE1.2', 'frmCalcDTI', 'HELP', '', 1, '',
'Monthly Consumer Debt

Enter the total of your other monthly debt payments: car loans, minimum credit card payments, student loans, personal loans, child support or alimony. Do not include utilities, food or other living costs.'),
(2603, 2, 99, 0, 'PAGE1.3', 'frmCalcDTI', 'HELP', '', 1, '',
'Monthly Income

Enter your gross monthly income: what you earn before taxes and deductions, from all the sources you can document.'),
(2604, 2, 99, 0, 'PAGE2', 'frmCalcDTI', 'HELP', '', 1, '',
'Your Debt to Income Ratio

The result reads front-end/back-end, in percent of your income. For example 28/36 means that your housing takes 28% of your income and all your debts together 36%.

Click Back to change the amounts.'),
(2605, 2, 99, 0, 'PAGE0', 'frmCalcInterest', 'HELP', '', 1, '',
'Interest Calculator

See how much interest a sum earns or costs over a number of years.
- Simple interest is paid on the principal only: principal x yearly rate x years.
- Compound interest is also paid on the interest already added. This calculator adds interest every month, at one twelfth of the yearly rate.

Choose Simple Interest or Compound Interest, then click Get Started.'),
(2606, 2, 99, 0, 'PAGE1.1', 'frmCalcInterest', 'HELP', '', 1, '',
'Principal

Enter the amount borrowed or saved, in whole dollars.'),
(2607, 2, 99, 0, 'PAGE1.2', 'frmCalcInterest', 'HELP', '', 1, '',
'Annual Interest Rate

Enter the yearly interest rate in percent, for example 6.5 for 6.5%. For a credit card, use its APR.'),
(2608, 2, 99, 0, 'PAGE1.3', 'frmCalcInterest', 'HELP', '', 1, '',
'Number of Years

Enter for how many whole years the interest runs, from 1 to 100.'),
(2609, 2, 99, 0, 'PAGE2', 'frmCalcInterest', 'HELP', '', 1, '',
'The Interest

The result shows the interest over the whole period and the total of principal and interest. It assumes that nothing is paid in or out during the period: real loans and accounts differ.

Click Back to change the amounts.');

-- What each state lets a consumer keep from creditors who hold a judgment. Amounts change: each
-- text says when it was checked and asks the reader to confirm the current law.

UPDATE STATE SET EXEMPTION = 'Alabama: what you can keep from creditors (checked 2026)

Homestead: Your home up to about $18,000 in value ($36,000 for a married couple who both own it), on up to 160 acres; the amount is adjusted for inflation every three years.
Vehicle: No separate vehicle exemption; a vehicle can be protected under the personal property allowance.
Wages: 75% of weekly disposable earnings are exempt (80% for debts from consumer loans and consumer credit sales).
Personal property: Personal property of your choice up to about $9,000 in value (adjusted for inflation), plus clothing, books and family portraits.

Law: Code of Alabama 6-10-2, 6-10-6 and 6-10-7; 5-19-15.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Alabama''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'AL';

UPDATE STATE SET EXEMPTION = 'Alaska: what you can keep from creditors (checked 2026)

Homestead: Your principal residence up to an amount set by regulation (about $72,900 when last adjusted).
Vehicle: One vehicle up to a set value, if the vehicle itself is worth no more than a set amount; check the current statute.
Wages: A weekly amount of earnings set by regulation is exempt; check the current statute.
Personal property: Household goods, clothing, books and family heirlooms, tools of the trade and pets up to amounts set by regulation.

Law: Alaska Statutes 09.38.010 to 09.38.115; Alaska Administrative Code 8 AAC 95.030 (the current amounts).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Alaska''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'AK';

UPDATE STATE SET EXEMPTION = 'Arizona: what you can keep from creditors (checked 2026)

Homestead: Your home up to $400,000 in equity (since 2023, adjusted for inflation).
Vehicle: One vehicle up to $15,000 in equity ($25,000 if you or a dependant has a physical disability).
Wages: At least 90% of disposable earnings are exempt for most debts; a court may lower garnishment further for hardship.
Personal property: Household furniture and goods up to $15,000, plus clothing, tools of the trade and a bank account up to a set amount.

Law: Arizona Revised Statutes 33-1101, 33-1123 to 33-1131 (as amended by Proposition 209 of 2022).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Arizona''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'AZ';

UPDATE STATE SET EXEMPTION = 'Arkansas: what you can keep from creditors (checked 2026)

Homestead: Your home of unlimited value on up to one quarter acre in a town or city, or up to 80 acres in the country (head of a family; larger lots are protected up to $2,500).
Vehicle: One motor vehicle up to $1,200.
Wages: Wages are partly exempt, and more for a head of family; check the current statute.
Personal property: Personal property of your choice up to $500 for a head of family, $200 for others, plus clothing.

Law: Arkansas Constitution article 9, sections 1 to 6; Arkansas Code 16-66-207 to 16-66-219.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Arkansas''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'AR';

UPDATE STATE SET EXEMPTION = 'California: what you can keep from creditors (checked 2026)

Homestead: Your home up to the greater of $300,000 or the county''s median sale price for a single-family home in the prior year, but not more than $600,000; adjusted for inflation each year.
Vehicle: One or more vehicles up to at least $7,500 in equity (the amount is adjusted for inflation every three years).
Wages: For most debts a creditor may take no more than the lesser of 20% of disposable earnings or 40% of the amount by which weekly disposable earnings exceed 48 times the state or local minimum wage.
Personal property: Ordinary household furnishings, appliances and clothing; tools of the trade and a deposit account up to set amounts.

Law: California Code of Civil Procedure 703.010 to 704.995 (704.730 homestead, 704.010 vehicles, 706.050 wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with California''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'CA';

UPDATE STATE SET EXEMPTION = 'Colorado: what you can keep from creditors (checked 2026)

Homestead: Your home up to $250,000 in equity ($350,000 if you, your spouse or a dependant is 60 or older or disabled).
Vehicle: Vehicles used for work or to get to work up to $15,000 ($30,000 if elderly or disabled).
Wages: At least 80% of disposable earnings are exempt, and more for low earners (earnings up to 40 times the minimum wage a week); check the current statute.
Personal property: Household goods, clothing, tools of the trade and a set amount of cash or bank deposits.

Law: Colorado Revised Statutes 38-41-201 (homestead), 13-54-102 (property) and 13-54-104 (earnings).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Colorado''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'CO';

UPDATE STATE SET EXEMPTION = 'Connecticut: what you can keep from creditors (checked 2026)

Homestead: Your home up to $250,000 in equity (since 2023).
Vehicle: One motor vehicle up to $3,500 in value above any loan on it; check the current statute.
Wages: The greater of 75% of disposable earnings or 40 times the minimum wage a week is exempt.
Personal property: Necessary clothing, furniture, appliances and food; up to $1,000 of any property.

Law: Connecticut General Statutes 52-352a, 52-352b and 52-361a.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Connecticut''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'CT';

UPDATE STATE SET EXEMPTION = 'Delaware: what you can keep from creditors (checked 2026)

Homestead: In bankruptcy, your principal residence up to $125,000 in equity; outside bankruptcy there is no general homestead exemption.
Vehicle: In bankruptcy a motor vehicle up to $15,000; check the current statute.
Wages: 85% of wages are exempt.
Personal property: In bankruptcy up to $25,000 of personal property in total, including a vehicle and tools; clothing and a family library in any case.

Law: Delaware Code title 10, sections 4902, 4913 and 4914.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Delaware''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'DE';

UPDATE STATE SET EXEMPTION = 'District of Columbia: what you can keep from creditors (checked 2026)

Homestead: Your interest in the real property you or a dependant use as a residence; check the current statute.
Vehicle: One motor vehicle up to a set value; check the current statute.
Wages: 75% of disposable wages, and at least 40 times the District''s minimum wage a week, are exempt; check the current statute.
Personal property: Household furnishings, clothing, tools of the trade and a set amount of any property.

Law: District of Columbia Code 15-501 to 15-503 and 16-572.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with District of Columbia''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'DC';

UPDATE STATE SET EXEMPTION = 'Florida: what you can keep from creditors (checked 2026)

Homestead: Your home of unlimited value, on up to half an acre in a city or town or up to 160 acres elsewhere (article X, section 4 of the Constitution).
Vehicle: One motor vehicle up to $1,000 in value above any loan on it; check the current statute.
Wages: The earnings of a head of family are exempt up to $750 a week, and above that unless the head of family agreed in writing to garnishment.
Personal property: Personal property up to $1,000 (Constitution); up to $4,000 more if you do not claim or receive the homestead exemption.

Law: Florida Constitution article X, section 4; Florida Statutes 222.01 to 222.25.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Florida''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'FL';

UPDATE STATE SET EXEMPTION = 'Georgia: what you can keep from creditors (checked 2026)

Homestead: Your home up to $21,500 ($43,000 if married and the home is owned by one spouse).
Vehicle: One or more motor vehicles up to $5,000.
Wages: The greater of 75% of disposable earnings or 30 times the federal minimum wage a week is exempt.
Personal property: Household goods up to $300 an item and $5,000 in total; up to $1,200 of any property plus unused homestead up to $10,000.

Law: Official Code of Georgia 44-13-100 and 18-4-5.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Georgia''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'GA';

UPDATE STATE SET EXEMPTION = 'Hawaii: what you can keep from creditors (checked 2026)

Homestead: Your home up to $30,000 if you are the head of a family or 65 or older, $20,000 for others.
Vehicle: One motor vehicle up to $2,575 in value above any loan on it.
Wages: 95% of the first $100 a month, 90% of the next $100 and 80% of the rest of your wages are exempt.
Personal property: Household furnishings and appliances, clothing, books, jewellery up to $1,000 and tools of the trade.

Law: Hawaii Revised Statutes 651-91 to 651-96, 651-121 and 652-1.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Hawaii''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'HI';

UPDATE STATE SET EXEMPTION = 'Idaho: what you can keep from creditors (checked 2026)

Homestead: Your home up to $175,000 (since 2022).
Vehicle: One motor vehicle up to $10,000; check the current statute.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Household goods up to set amounts per item and in total; tools of the trade and a set amount of any property.

Law: Idaho Code 55-1001 to 55-1011 (homestead) and 11-201 to 11-207, 11-605 (property and earnings).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Idaho''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'ID';

UPDATE STATE SET EXEMPTION = 'Illinois: what you can keep from creditors (checked 2026)

Homestead: Your home up to $15,000 ($30,000 if two owners both live there).
Vehicle: One motor vehicle up to $2,400; check the current statute.
Wages: The greater of 85% of gross weekly wages or 45 times the state minimum hourly wage is exempt.
Personal property: Up to $4,000 of any personal property; necessary clothing, school books and the family Bible.

Law: 735 Illinois Compiled Statutes 5/12-901 and 5/12-1001; 740 ILCS 170/4 (wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Illinois''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'IL';

UPDATE STATE SET EXEMPTION = 'Indiana: what you can keep from creditors (checked 2026)

Homestead: Your principal residence up to an amount adjusted every six years; check the current statute.
Vehicle: No separate vehicle exemption; a vehicle falls under the tangible personal property allowance.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Tangible personal property up to a set amount and intangible property up to a smaller set amount, both adjusted every six years; check the current statute.

Law: Indiana Code 34-55-10-2 (amounts adjusted under 34-55-10-2.5) and 24-4.5-5-105 (wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Indiana''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'IN';

UPDATE STATE SET EXEMPTION = 'Iowa: what you can keep from creditors (checked 2026)

Homestead: Your home of unlimited value on up to half an acre in a city or up to 40 acres elsewhere.
Vehicle: One motor vehicle up to $7,000 in equity; check the current statute.
Wages: Garnishment per creditor is capped each year by your expected yearly earnings (from $250 for earnings under $12,000 to 25% of disposable earnings for the highest band).
Personal property: Household goods and furnishings, clothing, tools of the trade and a set amount of cash and wages.

Law: Iowa Code chapter 561 (homestead), 627.6 (property) and 642.21 (wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Iowa''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'IA';

UPDATE STATE SET EXEMPTION = 'Kansas: what you can keep from creditors (checked 2026)

Homestead: Your home of unlimited value on up to one acre in a town or up to 160 acres of farmland.
Vehicle: One motor vehicle up to $20,000 in equity (no limit for a vehicle equipped for a person with a disability).
Wages: The greater of 75% of disposable earnings or 30 times the federal minimum wage a week is exempt.
Personal property: Furnishings, clothing and a year''s supply of food and fuel; tools of the trade up to $7,500.

Law: Kansas Constitution article 15, section 9; Kansas Statutes 60-2301, 60-2304 and 60-2310.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Kansas''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'KS';

UPDATE STATE SET EXEMPTION = 'Kentucky: what you can keep from creditors (checked 2026)

Homestead: Your home up to $5,000.
Vehicle: One motor vehicle up to $2,500.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Household furnishings, jewellery and clothing up to $3,000; up to $1,000 of any property (in bankruptcy).

Law: Kentucky Revised Statutes 427.010, 427.060 and 427.160.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Kentucky''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'KY';

UPDATE STATE SET EXEMPTION = 'Louisiana: what you can keep from creditors (checked 2026)

Homestead: Your home up to $35,000 in value (unlimited when the debt arises from a catastrophic or terminal illness or injury, under conditions in the law).
Vehicle: One motor vehicle up to $7,500 in equity.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Household furniture and appliances, clothing, family portraits, tools of the trade and a wedding ring.

Law: Louisiana Revised Statutes 20:1 (homestead) and 13:3881 (property and wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Louisiana''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'LA';

UPDATE STATE SET EXEMPTION = 'Maine: what you can keep from creditors (checked 2026)

Homestead: Your home up to a set amount (higher if you are 60 or older, disabled, or have minor dependants); check the current statute.
Vehicle: One motor vehicle up to a set amount; check the current statute.
Wages: The greater of 75% of disposable earnings or 40 times the federal minimum wage a week is exempt; check the current statute.
Personal property: Household goods up to $200 an item, clothing, tools of the trade and a set amount of any property.

Law: Maine Revised Statutes title 14, sections 3127-B and 4422.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Maine''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'ME';

UPDATE STATE SET EXEMPTION = 'Maryland: what you can keep from creditors (checked 2026)

Homestead: In bankruptcy, your principal residence up to an amount adjusted for inflation; outside bankruptcy there is no general homestead exemption; check the current statute.
Vehicle: A motor vehicle up to a set amount; check the current statute.
Wages: The greater of 75% of disposable wages or 30 times the state minimum hourly wage a week is exempt; check the current statute.
Personal property: Household goods up to a set amount and up to $6,000 of cash or any property, plus more in bankruptcy.

Law: Maryland Code, Courts and Judicial Proceedings 11-504; Commercial Law 15-601.1 (wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Maryland''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'MD';

UPDATE STATE SET EXEMPTION = 'Massachusetts: what you can keep from creditors (checked 2026)

Homestead: Your home up to $125,000 automatically, or up to $500,000 if you record a declaration of homestead.
Vehicle: One motor vehicle up to $7,500 ($25,000 if you are 60 or older or disabled).
Wages: The greater of 85% of gross weekly wages or 50 times the state minimum hourly wage is exempt.
Personal property: Household furniture up to $15,000, clothing, cash and bank deposits up to set amounts, and tools of the trade.

Law: Massachusetts General Laws chapter 188 (homestead), chapter 235, section 34 (property), chapter 246, section 28 (wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Massachusetts''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'MA';

UPDATE STATE SET EXEMPTION = 'Michigan: what you can keep from creditors (checked 2026)

Homestead: In bankruptcy, your home up to an amount adjusted every three years (about $40,000, or about $60,000 if you are 65 or older or disabled); outside bankruptcy the amount is much lower.
Vehicle: One motor vehicle up to an amount adjusted every three years (about $4,000 in bankruptcy); check the current statute.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Household goods, clothing and tools of the trade up to set amounts.

Law: Michigan Compiled Laws 600.6023 and 600.5451 (bankruptcy), 600.4031 and 600.4012 (wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Michigan''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'MI';

UPDATE STATE SET EXEMPTION = 'Minnesota: what you can keep from creditors (checked 2026)

Homestead: Your home up to $480,000 ($1,200,000 for agricultural land), adjusted every two years.
Vehicle: One motor vehicle up to an amount adjusted every two years (higher if modified for a disability); check the current statute.
Wages: The greater of 75% of disposable earnings or 40 times the federal minimum wage a week is exempt, and more for low earners.
Personal property: Household goods, clothing, tools of the trade up to set amounts, and wages deposited in a bank for 20 days.

Law: Minnesota Statutes 510.01 to 510.09 (homestead), 550.37 (property) and 571.922 (wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Minnesota''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'MN';

UPDATE STATE SET EXEMPTION = 'Mississippi: what you can keep from creditors (checked 2026)

Homestead: Your home up to $75,000 on up to 160 acres.
Vehicle: No separate vehicle exemption; a vehicle falls under the personal property allowance.
Wages: 75% of disposable earnings are exempt; check the current statute.
Personal property: Up to $10,000 of tangible personal property of your choice.

Law: Mississippi Code 85-3-1, 85-3-4 and 85-3-21.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Mississippi''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'MS';

UPDATE STATE SET EXEMPTION = 'Missouri: what you can keep from creditors (checked 2026)

Homestead: Your home up to $15,000.
Vehicle: One or more motor vehicles up to $3,000 in total.
Wages: 90% of weekly disposable earnings are exempt for a head of family who lives in Missouri, 75% for others.
Personal property: Household goods and clothing up to $3,000; up to $600 of any property, plus $1,250 more for a head of family.

Law: Missouri Revised Statutes 513.430, 513.475 and 525.030.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Missouri''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'MO';

UPDATE STATE SET EXEMPTION = 'Montana: what you can keep from creditors (checked 2026)

Homestead: Your home up to $350,000 (since 2021).
Vehicle: One motor vehicle up to a set amount; check the current statute.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Household goods, clothing and appliances up to set amounts per item and in total; tools of the trade.

Law: Montana Code 70-32-104 (homestead) and 25-13-608 to 25-13-614 (property and earnings).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Montana''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'MT';

UPDATE STATE SET EXEMPTION = 'Nebraska: what you can keep from creditors (checked 2026)

Homestead: Your home up to a set amount on up to 160 acres (raised in recent years); check the current statute.
Vehicle: A motor vehicle within the personal property allowance; check the current statute.
Wages: 85% of disposable earnings are exempt for a head of family, 75% for others.
Personal property: Household furniture and goods, clothing and up to a set amount of any personal property.

Law: Nebraska Revised Statutes 40-101 (homestead) and 25-1552 to 25-1558 (property and wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Nebraska''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'NE';

UPDATE STATE SET EXEMPTION = 'Nevada: what you can keep from creditors (checked 2026)

Homestead: Your home up to $605,000 in equity.
Vehicle: One motor vehicle up to $15,000 in equity (no limit for a vehicle equipped for a disability).
Wages: 82% of disposable earnings are exempt if weekly gross pay is $770 or less, 75% if more.
Personal property: Household goods up to $12,000, tools of the trade, and up to $10,000 of any personal property.

Law: Nevada Revised Statutes 21.090, 31.295 and 115.010.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Nevada''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'NV';

UPDATE STATE SET EXEMPTION = 'New Hampshire: what you can keep from creditors (checked 2026)

Homestead: Your home up to $120,000.
Vehicle: One motor vehicle up to $10,000.
Wages: Weekly earnings up to 50 times the federal minimum hourly wage are exempt.
Personal property: Household furniture up to $3,500, clothing, tools of the trade and up to $1,000 of any property.

Law: New Hampshire Revised Statutes 480:1 (homestead), 511:2 (property) and 512:21 (wages).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with New Hampshire''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'NH';

UPDATE STATE SET EXEMPTION = 'New Jersey: what you can keep from creditors (checked 2026)

Homestead: There is no homestead exemption outside bankruptcy.
Vehicle: No separate vehicle exemption; a vehicle falls under the personal property allowance.
Wages: No more than 10% of gross income may be garnished, and none if your income is below 250% of the federal poverty level.
Personal property: Up to $1,000 of personal property of your choice plus clothing; household goods up to $1,000.

Law: New Jersey Statutes 2A:17-19, 2A:17-56 and 2A:26-4.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with New Jersey''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'NJ';

UPDATE STATE SET EXEMPTION = 'New Mexico: what you can keep from creditors (checked 2026)

Homestead: Your home up to $60,000 ($120,000 for a married couple who both own it); check the current statute.
Vehicle: One motor vehicle up to $4,000.
Wages: The greater of 75% of disposable earnings or 40 times the federal minimum wage a week is exempt.
Personal property: Household furniture, clothing, tools of the trade up to $1,500 and a set amount of any property.

Law: New Mexico Statutes 42-10-1 to 42-10-9 and 35-12-7.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with New Mexico''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'NM';

UPDATE STATE SET EXEMPTION = 'New York: what you can keep from creditors (checked 2026)

Homestead: Your home up to an amount that depends on the county (the highest in New York City and the counties near it) and is adjusted every three years; check the current statute.
Vehicle: One motor vehicle up to a set amount (higher if equipped for a disability); check the current statute.
Wages: 90% of earnings are exempt (no more than 10% may be garnished), and none may be taken if weekly earnings are below a floor tied to the minimum wage.
Personal property: Household furniture, appliances, clothing, a set amount of bank deposits and other property; the amounts are adjusted every three years.

Law: New York Civil Practice Law and Rules 5205, 5206 and 5231.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with New York''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'NY';

UPDATE STATE SET EXEMPTION = 'North Carolina: what you can keep from creditors (checked 2026)

Homestead: Your home up to $35,000 ($60,000 if you are 65 or older and the home was owned with a spouse who has died).
Vehicle: One motor vehicle up to $3,500.
Wages: Creditors generally cannot garnish wages for consumer debts; earnings of the last 60 days needed for your family''s support are exempt.
Personal property: Household goods up to $5,000 plus $1,000 for each dependant (up to $4,000 more), tools of the trade up to $2,000, and up to $5,000 of any property from unused homestead.

Law: North Carolina General Statutes 1C-1601 and 1-362.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with North Carolina''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'NC';

UPDATE STATE SET EXEMPTION = 'North Dakota: what you can keep from creditors (checked 2026)

Homestead: Your home up to a set amount (raised in recent years); check the current statute.
Vehicle: One motor vehicle up to a set amount; check the current statute.
Wages: The greater of 75% of disposable earnings or 40 times the federal minimum wage a week is exempt, plus $20 a week for each dependant.
Personal property: Clothing, household goods and a set amount of any personal property.

Law: North Dakota Century Code 47-18-01 (homestead), 28-22-02 to 28-22-05 (property) and 32-09.1-03 (earnings).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with North Dakota''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'ND';

UPDATE STATE SET EXEMPTION = 'Ohio: what you can keep from creditors (checked 2026)

Homestead: Your home up to an amount adjusted every three years (about $160,000); check the current statute.
Vehicle: One motor vehicle up to an amount adjusted every three years (about $4,500).
Wages: The greater of 75% of disposable earnings or 30 times the federal minimum wage a week is exempt.
Personal property: Household goods up to an amount adjusted every three years, clothing, tools of the trade and a small amount of cash.

Law: Ohio Revised Code 2329.66.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Ohio''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'OH';

UPDATE STATE SET EXEMPTION = 'Oklahoma: what you can keep from creditors (checked 2026)

Homestead: Your home of unlimited value on up to one acre in a city or town, or up to 160 acres elsewhere.
Vehicle: One motor vehicle up to $7,500.
Wages: 75% of earnings from the last 90 days are exempt, and more on a showing of hardship.
Personal property: Household furniture, clothing up to $4,000 and tools of the trade up to $10,000.

Law: Oklahoma Statutes title 31, sections 1 and 2; title 12, section 1171.1.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Oklahoma''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'OK';

UPDATE STATE SET EXEMPTION = 'Oregon: what you can keep from creditors (checked 2026)

Homestead: Your home up to a set amount (higher for two owners); check the current statute.
Vehicle: One motor vehicle up to a set amount; check the current statute.
Wages: 75% of disposable earnings, and at least a weekly floor set in the statute, are exempt; check the current statute.
Personal property: Household goods, clothing and tools of the trade up to set amounts.

Law: Oregon Revised Statutes 18.345, 18.385 and 18.395 to 18.428.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Oregon''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'OR';

UPDATE STATE SET EXEMPTION = 'Pennsylvania: what you can keep from creditors (checked 2026)

Homestead: There is no homestead exemption outside bankruptcy.
Vehicle: No separate vehicle exemption; a vehicle falls under the $300 allowance.
Wages: Wages cannot be garnished for ordinary consumer debts; only for support, taxes, student loans, some housing debts and a few others.
Personal property: Up to $300 of any property, plus clothing, Bibles and school books.

Law: Pennsylvania Consolidated Statutes title 42, sections 8123 and 8127.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Pennsylvania''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'PA';

UPDATE STATE SET EXEMPTION = 'Rhode Island: what you can keep from creditors (checked 2026)

Homestead: Your home up to $500,000.
Vehicle: One motor vehicle up to $12,000.
Wages: 75% of wages are exempt; the wages of a person who received public assistance recently are fully exempt for a year.
Personal property: Household furniture up to a set amount, clothing and tools of the trade.

Law: Rhode Island General Laws 9-26-4 and 9-26-4.1.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Rhode Island''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'RI';

UPDATE STATE SET EXEMPTION = 'South Carolina: what you can keep from creditors (checked 2026)

Homestead: Your home up to an amount adjusted every two years (about $68,000; twice that for two owners); check the current statute.
Vehicle: One motor vehicle up to an amount adjusted every two years; check the current statute.
Wages: Wages cannot be garnished for consumer debts; only for support, taxes and a few other debts.
Personal property: Household goods, clothing and tools of the trade up to amounts adjusted every two years.

Law: South Carolina Code 15-41-30 (amounts adjusted under 15-41-30(B)) and 37-5-104.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with South Carolina''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'SC';

UPDATE STATE SET EXEMPTION = 'South Dakota: what you can keep from creditors (checked 2026)

Homestead: Your home of unlimited value on up to one acre in a town or up to 160 acres elsewhere; the proceeds of its sale are protected up to a set amount.
Vehicle: A vehicle falls under the personal property allowance; check the current statute.
Wages: 80% of earnings from the last 60 days are exempt, plus $25 a week for each dependant in your household.
Personal property: Up to a set amount of personal property of your choice (more for a head of family), plus clothing and a family Bible.

Law: South Dakota Codified Laws 43-31-1 to 43-31-4 (homestead), 43-45-2 to 43-45-4 (property) and 15-20-12 (earnings).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with South Dakota''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'SD';

UPDATE STATE SET EXEMPTION = 'Tennessee: what you can keep from creditors (checked 2026)

Homestead: Your home up to a modest set amount, higher for joint owners, owners 62 or older and parents of minor children; check the current statute.
Vehicle: A vehicle falls under the personal property allowance.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt, plus $2.50 a week for each dependent child.
Personal property: Up to $10,000 of personal property of your choice, plus clothing, school books and family portraits.

Law: Tennessee Code 26-2-103, 26-2-106, 26-2-107 and 26-2-301.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Tennessee''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'TN';

UPDATE STATE SET EXEMPTION = 'Texas: what you can keep from creditors (checked 2026)

Homestead: Your home of unlimited value on up to 10 acres in a city or town, or up to 100 acres (200 for a family) elsewhere.
Vehicle: One vehicle for each member of the household who has a licence (or whom another member drives), within the personal property limit.
Wages: Current wages cannot be garnished except for child support, spousal maintenance, taxes and federal student loans.
Personal property: Personal property (vehicles, furniture, clothing, tools and more) up to $50,000 for a single adult or $100,000 for a family.

Law: Texas Constitution article XVI, sections 28 and 50; Texas Property Code 41.001, 41.002, 42.001 and 42.002.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Texas''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'TX';

UPDATE STATE SET EXEMPTION = 'Utah: what you can keep from creditors (checked 2026)

Homestead: Your primary residence up to a set amount (twice that for a couple), adjusted for inflation; check the current statute.
Vehicle: One motor vehicle up to a set amount; check the current statute.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Household furnishings, clothing and appliances, and tools of the trade up to a set amount.

Law: Utah Code 78B-5-503 to 78B-5-506 and 70C-7-103.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Utah''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'UT';

UPDATE STATE SET EXEMPTION = 'Vermont: what you can keep from creditors (checked 2026)

Homestead: Your home up to $125,000.
Vehicle: Motor vehicles up to $2,500 in total.
Wages: The greater of 85% of weekly disposable earnings or 40 times the federal minimum wage is exempt (all of it for some low earners).
Personal property: Household goods up to $2,500, clothing, tools of the trade and up to $400 of any property plus unused amounts up to $7,000.

Law: Vermont Statutes title 27, section 101 (homestead); title 12, sections 2740 and 3170.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Vermont''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'VT';

UPDATE STATE SET EXEMPTION = 'Virginia: what you can keep from creditors (checked 2026)

Homestead: Up to a set amount of any property (more if you are 65 or older, plus an amount per dependant), usable for a home; check the current statute.
Vehicle: One motor vehicle up to a set amount; check the current statute.
Wages: The greater of 75% of disposable earnings or 40 times the federal minimum wage a week is exempt.
Personal property: Household furnishings up to a set amount, clothing, a wedding ring and tools of the trade.

Law: Code of Virginia 34-4, 34-26 and 34-29.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Virginia''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'VA';

UPDATE STATE SET EXEMPTION = 'Washington: what you can keep from creditors (checked 2026)

Homestead: Your home up to the greater of $125,000 or the county''s median sale price of a single-family home in the prior year.
Vehicle: One motor vehicle up to $15,000; check the current statute.
Wages: The greater of 80% of disposable earnings or 35 times the state minimum hourly wage a week is exempt.
Personal property: Household goods, clothing and a set amount of cash and bank deposits.

Law: Revised Code of Washington 6.13.030 (homestead), 6.15.010 (property) and 6.27.150 (earnings).

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Washington''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'WA';

UPDATE STATE SET EXEMPTION = 'West Virginia: what you can keep from creditors (checked 2026)

Homestead: In bankruptcy, your home up to $35,000; outside bankruptcy a smaller amount under the Constitution; check the current statute.
Vehicle: One motor vehicle up to $2,400.
Wages: 80% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Household goods up to set amounts, plus up to $800 of any property and unused homestead amount.

Law: West Virginia Code 38-9-1, 38-10-4 and 38-5A-3.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with West Virginia''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'WV';

UPDATE STATE SET EXEMPTION = 'Wisconsin: what you can keep from creditors (checked 2026)

Homestead: Your home up to $75,000 ($150,000 for a married couple filing jointly).
Vehicle: Motor vehicles up to $4,000, plus unused consumer goods amount up to $12,000.
Wages: 80% of disposable earnings are exempt, and all of them if your household income is below the poverty line.
Personal property: Consumer goods (furniture, clothing, appliances) up to $12,000 and tools of the trade up to $15,000.

Law: Wisconsin Statutes 815.18, 815.20 and 812.34.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Wisconsin''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'WI';

UPDATE STATE SET EXEMPTION = 'Wyoming: what you can keep from creditors (checked 2026)

Homestead: Your home up to $100,000; check the current statute.
Vehicle: One motor vehicle up to a set amount; check the current statute.
Wages: 75% of disposable earnings, and at least 30 times the federal minimum wage a week, are exempt.
Personal property: Household furniture, clothing and tools of the trade up to set amounts.

Law: Wyoming Statutes 1-20-101 to 1-20-106 and 1-15-511.

Federal law also limits wage garnishment for ordinary debts to 25% of disposable earnings, and none of weekly disposable earnings up to 30 times the federal minimum wage ($217.50); the state''s rule applies where it protects more. Social Security and most other federal benefits are protected.

These figures change, many are adjusted for inflation, and exemptions can work differently in bankruptcy. Confirm them with Wyoming''s current law, the court clerk or a legal aid office before you rely on them.'
WHERE ABRV = 'WY';

