import unittest
from decimal import Decimal

import trytond.tests.test_tryton
from trytond.exceptions import UserError
from trytond.modules.company.tests import CompanyTestMixin, create_company, set_company
from trytond.pool import Pool
from trytond.tests.test_tryton import ModuleTestCase, with_transaction
from trytond.transaction import Transaction


def make_product(code, custom_1='', active=True, type_='goods', cost_price=Decimal('2.40')):
    pool = Pool()
    Template = pool.get('product.template')
    Uom = pool.get('product.uom')
    unit, = Uom.search([('name', '=', 'Unit')])
    template, = Template.create([{
                'name': code.title(),
                'code': code,
                'type': type_,
                'default_uom': unit.id,
                'list_price': Decimal('1'),
                'stocksplit_custom_1': custom_1,
                'products': [('create', [{'cost_price': cost_price}])],
                }])
    product, = template.products
    if not active:
        product.active = False
        product.save()
    return product


def warehouse():
    Location = Pool().get('stock.location')
    found, = Location.search([('type', '=', 'warehouse')], limit=1)
    return found


def in_stock(product, location):
    Product = Pool().get('product.product')
    with Transaction().set_context(locations=[location.id]):
        return Product(product.id).quantity


class StockSplitTestCase(CompanyTestMixin, ModuleTestCase):
    'Test the Stock Split module'
    module = 'stocksplit'

    def pair(self, parent, child, quantity=1, child_quantity=12, **kwargs):
        Move = Pool().get('stock.move')
        return Move.stocksplit_post_pair(
            warehouse().id,
            {'code': parent.code, 'quantity': quantity, 'reference': 'SPLIT001', 'details': 'Split'},
            {'code': child.code, 'quantity': child_quantity, 'reference': 'SPLIT001', 'details': 'Split',
             'cost_price': Decimal('0.20')},
            **kwargs)

    @with_transaction()
    def test_pair_moves_stock_between_storage_and_lost_found(self):
        company = create_company()
        with set_company(company):
            parent = make_product('TRAY-EGG', '12 x EGG')
            child = make_product('EGG')
            result = self.pair(parent, child, take_reference=True)
            self.assertEqual(result['state'], 'done')
            self.assertEqual(result['reference'], 'SPLIT001')
            storage = warehouse().storage_location
            self.assertEqual(in_stock(parent, storage), -1)
            self.assertEqual(in_stock(child, storage), 12)
            Move = Pool().get('stock.move')
            moves = Move.browse(result['moves'])
            self.assertEqual([m.state for m in moves], ['done', 'done'])
            self.assertEqual([m.stocksplit_reference for m in moves], ['SPLIT001', 'SPLIT001'])
            self.assertEqual(moves[1].unit_price, Decimal('0.20'))
            self.assertEqual(moves[0].to_location.type, 'lost_found')

    @with_transaction()
    def test_refused_adjustment_in_is_reversed_or_nothing_posted(self):
        company = create_company()
        with set_company(company):
            storage = warehouse().storage_location
            cases = [
                # child, what the parent looks like, state, moves posted
                ('inactive', True, 'reversed', 2),
                ('service', True, 'reversed', 2),
                ]
            for kind, _, state, count in cases:
                parent = make_product('CASE-' + kind.upper(), '12 x ' + kind.upper())
                child = (make_product(kind.upper(), active=False) if kind == 'inactive'
                         else make_product(kind.upper(), type_='service'))
                result = self.pair(parent, child, reversal_details='Reversal')
                self.assertEqual(result['state'], state, kind)
                self.assertEqual(len(result['moves']), count, kind)
                self.assertTrue(result['refusal'], kind)
                self.assertEqual(in_stock(parent, storage), 0, kind)
            Move = Pool().get('stock.move')
            parent = make_product('CASE-GONE', '12 x NOWHERE')
            missing = Move.stocksplit_post_pair(
                warehouse().id, {'code': 'NO-SUCH', 'quantity': 1}, {'code': parent.code, 'quantity': 1})
            self.assertEqual(missing['state'], 'refused')
            self.assertEqual(Move.search([('stocksplit_reference', '!=', None),
                                          ('product', '=', parent.id)]), [])

    @with_transaction()
    def test_checked_pair_needs_the_stock_and_the_split_text_read(self):
        company = create_company()
        with set_company(company):
            Move = Pool().get('stock.move')
            storage = warehouse().storage_location
            parent = make_product('CASE-COLA', '24 x COLA')
            child = make_product('COLA')
            Move.stocksplit_post(warehouse().id, [{'code': 'CASE-COLA', 'type': 1, 'quantity': 1}])
            checks = {'stock': True, 'field': 'custom_1', 'text': '24 x COLA'}
            # Two computers that both read one case in stock: the first pair takes it, the second finds none left.
            self.assertEqual(self.pair(parent, child, child_quantity=24, checks=checks)['state'], 'done')
            second = self.pair(parent, child, child_quantity=24, checks=checks)
            self.assertEqual((second['state'], second['check'], second['level'], second['moves']),
                             ('refused', 'stock', 0, []))
            self.assertIn('Nothing was posted.', second['refusal'])
            self.assertEqual((in_stock(parent, storage), in_stock(child, storage)), (0, 24))
            Move.stocksplit_post(warehouse().id, [{'code': 'CASE-COLA', 'type': 1, 'quantity': 5}])
            for text, field, words in [
                    ('12 x COLA', 'CUSTOM_1', 'it now reads "24 x COLA"'),
                    ('24 x COLA', 'CUSTOM_2', 'it is now empty'),
                    ]:
                refused = self.pair(parent, child, checks={'stock': True, 'field': field, 'text': text})
                self.assertEqual(refused['check'], 'split_text', field)
                self.assertIn(words, refused['refusal'], field)
            with self.assertRaises(UserError):
                self.pair(parent, child, checks={'field': 'DESCRIPTION', 'text': ''})
            # More than in stock, whatever the text: refused; without checks the server takes it below zero as before.
            self.assertEqual(self.pair(parent, child, quantity=6, checks={'stock': True})['check'], 'stock')
            self.assertEqual(self.pair(parent, child, quantity=6)['state'], 'done')
            self.assertEqual(in_stock(parent, storage), -1)

    @with_transaction()
    def test_split_text_checked_as_the_add_on_reads_it(self):
        company = create_company()
        with set_company(company):
            Move = Pool().get('stock.move')
            parent = make_product('CASE-COLA', ' 24 X cola\u00a0')
            child = make_product('COLA')
            Move.stocksplit_post(warehouse().id, [{'code': 'CASE-COLA', 'type': 1, 'quantity': 3}])
            # The same factor and child however the text is written; another factor or child is a change.
            for factor, child_code, state in [('24', 'COLA', 'done'), ('24', 'cola', 'done'),
                                              ('12', 'COLA', 'refused'), ('24', 'COLA2', 'refused')]:
                checks = {'stock': True, 'field': 'CUSTOM_1', 'factor': factor, 'child': child_code}
                answer = self.pair(parent, child, child_quantity=24, checks=checks)
                self.assertEqual(answer['state'], state, (factor, child_code))
                if state == 'refused':
                    self.assertEqual(answer['check'], 'split_text')
            from trytond.modules.stocksplit.stocksplit import split_parts
            for text, parts in [('12 x EACH', ('12', 'EACH')), ('6X6X', ('6', '6X')), ('x EACH', None),
                                ('12 x', ('12', '')), ('12', None), ('\u00e912 x A', None), ('0.5x each', ('0.5', 'EACH')),
                                ('12 x caf\u00e9', ('12', 'CAF\u00e9'))]:
                self.assertEqual(split_parts(text), parts, text)

    @with_transaction()
    def test_reference_taken_in_the_pair_and_asked_for_by_key(self):
        company = create_company()
        with set_company(company):
            Move = Pool().get('stock.move')
            parent = make_product('CASE-COLA', '24 x COLA', cost_price=Decimal('7.00'))
            child = make_product('COLA')
            Move.stocksplit_post(warehouse().id, [{'code': 'CASE-COLA', 'type': 1, 'quantity': 1}])
            checks = {'stock': True, 'field': 'CUSTOM_1', 'text': '24 x COLA', 'derive_cost': True}
            out = {'code': 'CASE-COLA', 'quantity': 1, 'details': 'Split', 'key': 'k1'}
            inward = {'code': 'COLA', 'quantity': 24, 'details': 'Split', 'key': 'k1'}
            done = Move.stocksplit_post_pair(warehouse().id, out, inward, None, True, checks)
            self.assertEqual((done['state'], done['reference']), ('done', 'SPLIT001'))
            # 7.00 / 24 = 0.291666...: the child's share at four decimals, rounded half up.
            self.assertEqual(Move.browse(done['moves'])[1].unit_price, Decimal('0.2917'))
            self.assertEqual(Move.stocksplit_pair_reference('k1'), 'SPLIT001')
            self.assertIsNone(Move.stocksplit_pair_reference('k2'))
            # Refused for stock: nothing posted, and no number taken.
            refused = Move.stocksplit_post_pair(warehouse().id, dict(out, key='k2'), dict(inward, key='k2'), None,
                                                True, checks)
            self.assertEqual((refused['state'], refused['reference']), ('refused', None))
            self.assertIsNone(Move.stocksplit_pair_reference('k2'))
            self.assertEqual(Move.stocksplit_take_references(1), 2)

    @with_transaction()
    def test_batch_of_pairs_stops_at_the_first_pair_not_done(self):
        company = create_company()
        with set_company(company):
            Move = Pool().get('stock.move')
            storage = warehouse().storage_location
            products = {}
            for n in range(1, 5):
                products['P%d' % n] = make_product('P%d' % n, '12 x C%d' % n)
                products['C%d' % n] = make_product('C%d' % n)
            Move.stocksplit_post(warehouse().id, [{'code': 'P%d' % n, 'type': 1, 'quantity': 2} for n in (1, 3, 4)])

            def pair(n, quantity=1):
                key = 'batch-%d' % n
                return {'out': {'code': 'P%d' % n, 'quantity': quantity, 'details': 'Split', 'key': key},
                        'in': {'code': 'C%d' % n, 'quantity': 12 * quantity, 'details': 'Split', 'key': key},
                        'reversal_details': 'Reversal', 'take_reference': True,
                        'checks': {'stock': True, 'field': 'CUSTOM_1', 'factor': '12', 'child': 'C%d' % n}}
            # Two pairs of one parent see each other's stock; P2 has none, so the batch ends there.
            answers = Move.stocksplit_post_pairs(warehouse().id, [pair(1), pair(1), pair(2), pair(3)])['answers']
            self.assertEqual([a['state'] for a in answers], ['done', 'done', 'refused', 'not_sent'])
            self.assertEqual([a['reference'] for a in answers], ['SPLIT001', 'SPLIT002', None, None])
            self.assertEqual(answers[2]['check'], 'stock')
            self.assertEqual([in_stock(products[c], storage) for c in ('P1', 'C1', 'P2', 'C2', 'P3', 'C3')],
                             [0, 24, 0, 0, 2, 0])
            # A refused Adjustment In is reversed within its own pair, and ends the batch too.
            products['C3'].active = False
            products['C3'].save()
            answers = Move.stocksplit_post_pairs(warehouse().id, [pair(4), pair(3), pair(4)])['answers']
            self.assertEqual([a['state'] for a in answers], ['done', 'reversed', 'not_sent'])
            self.assertEqual([in_stock(products[c], storage) for c in ('P3', 'P4', 'C4')], [2, 1, 12])
            self.assertEqual(Move.stocksplit_pair_reference('batch-3'), 'SPLIT004')
            # The child's figures the pair was worked out on: refused, nothing posted, once they are not the same.
            checked = pair(1)
            checked['checks']['stock'] = False
            for figures, state in [({'quantity': 0, 'allocated': 0, 'reorder_level': 0}, 'refused'),
                                   ({'quantity': 24, 'allocated': 0, 'reorder_level': 0}, 'done'),
                                   ({'quantity': 24, 'allocated': 0, 'reorder_level': 0}, 'refused')]:
                checked['checks']['child_figures'] = figures
                answer, = Move.stocksplit_post_pairs(warehouse().id, [checked])['answers']
                self.assertEqual((answer['state'], answer.get('check')), (state, 'child' if state == 'refused' else None))

    @with_transaction()
    def test_single_posting_and_its_refusals(self):
        company = create_company()
        with set_company(company):
            Move = Pool().get('stock.move')
            product = make_product('BOX-PEN')
            wh = warehouse().id
            posted = Move.stocksplit_post(wh, [{'code': 'box-pen', 'type': 1, 'quantity': 5.0,
                                                'reference': 'SPLIT002', 'cost_price': Decimal('1.90')}])
            self.assertIn('posted', posted)
            self.assertEqual(in_stock(product, warehouse().storage_location), 5)
            for item, words in [
                    ({'code': 'NONE', 'type': 1, 'quantity': 1}, 'does not exist'),
                    ({'code': 'BOX-PEN', 'type': 3, 'quantity': 1}, 'neither'),
                    ({'code': 'BOX-PEN', 'type': 2, 'quantity': 0}, 'more than nothing'),
                    ({'code': 'BOX-PEN', 'type': 1, 'quantity': 1, 'cost_price': Decimal('-1')}, 'cannot be posted'),
                    ]:
                self.assertIn(words, Move.stocksplit_post(wh, [item])['refused'])
            # One bad item refuses the whole posting.
            before = Move.search_count([])
            refused = Move.stocksplit_post(wh, [{'code': 'BOX-PEN', 'type': 2, 'quantity': 1},
                                                {'code': 'NONE', 'type': 1, 'quantity': 1}])
            self.assertIn('refused', refused)
            self.assertEqual(Move.search_count([]), before)

    @with_transaction()
    def test_reorder_level_is_the_warehouse_order_point_minimum(self):
        pool = Pool()
        OrderPoint = pool.get('stock.order_point')
        Product = pool.get('product.product')
        company = create_company()
        with set_company(company):
            product = make_product('EGG')
            product.template.purchasable = True
            product.template.purchase_uom = product.default_uom
            product.template.save()
            other = make_product('TRAY-EGG')
            OrderPoint.create([{'product': product.id, 'type': 'purchase', 'warehouse_location': warehouse().id,
                                'min_quantity': 24, 'target_quantity': 30, 'company': company.id}])
            with Transaction().set_context(locations=[warehouse().id]):
                levels = {p.code: p.stocksplit_reorder_level for p in Product.browse([product.id, other.id])}
            self.assertEqual(levels, {'EGG': 24, 'TRAY-EGG': 0})

    @with_transaction()
    def test_references_come_round_after_999(self):
        company = create_company()
        with set_company(company):
            Move = Pool().get('stock.move')
            Counter = Pool().get('stocksplit.counter')
            self.assertEqual(Move.stocksplit_take_reference(), 'SPLIT001')
            self.assertEqual(Move.stocksplit_take_reference(), 'SPLIT002')
            counter, = Counter.search([])
            counter.number = 999
            counter.save()
            self.assertEqual(Move.stocksplit_take_reference(), 'SPLIT001')
            # A block of numbers: the first is given, the counter moves to its last, round past 999.
            self.assertEqual(Move.stocksplit_take_references(10), 2)
            self.assertEqual(Move.stocksplit_take_references(1), 12)
            counter.number = 995
            counter.save()
            self.assertEqual(Move.stocksplit_take_references(8), 996)
            self.assertEqual(Move.stocksplit_take_reference(), 'SPLIT005')

    @with_transaction()
    def test_auto_split_is_held_by_one_holder(self):
        company = create_company()
        with set_company(company):
            Hold = Pool().get('stocksplit.auto_split_hold')
            self.assertTrue(Hold.acquire('alice@a', 60)['held'])
            self.assertTrue(Hold.acquire('alice@a', 60)['held'])
            self.assertEqual(Hold.acquire('bob@b', 60), {'held': False, 'holder': 'alice@a'})
            Hold.release('alice@a')
            self.assertTrue(Hold.acquire('bob@b', 60)['held'])
            # A holder known to be gone is replaced; another is not.
            self.assertFalse(Hold.acquire('carol@c', 60, 'alice@a')['held'])
            self.assertTrue(Hold.acquire('carol@c', 60, 'bob@b')['held'])

    @with_transaction()
    def test_posting_needs_the_stock_group(self):
        pool = Pool()
        User = pool.get('res.user')
        Move = pool.get('stock.move')
        company = create_company()
        with set_company(company):
            parent = make_product('CASE-COLA', '24 x COLA')
            child = make_product('COLA')
            clerk, = User.create([{'name': 'Clerk', 'login': 'clerk', 'companies': [('add', [company.id])],
                                   'company': company.id}])
            with Transaction().set_user(clerk.id), Transaction().set_context(company=company.id):
                with self.assertRaises(UserError) as raised:
                    self.pair(parent, child)
                self.assertIn('Stock group', str(raised.exception))
            self.assertEqual(Move.search([('product', 'in', [parent.id, child.id])]), [])


def suite():
    suite = trytond.tests.test_tryton.suite()
    suite.addTests(unittest.TestLoader().loadTestsFromTestCase(StockSplitTestCase))
    return suite
